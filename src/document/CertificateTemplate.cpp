#include "CertificateTemplate.h"

#include "records/RecordFields.h"
#include "records/WorkshopIdentity.h"

#include <algorithm>
#include <array>

namespace CertificateTemplate {

namespace {

using Kind = PageObject::Kind;
using H = HorizontalAlignment;
using V = VerticalAlignment;

constexpr FontStyle serif(qreal points, bool bold = false, bool underline = false)
{
    return FontStyle{Typeface::Serif, points, bold, underline};
}

constexpr FontStyle sans(qreal points, bool bold = false, bool underline = false)
{
    return FontStyle{Typeface::Sans, points, bold, underline};
}

const QColor blue(0, 0, 255);

PageObject freeText(const char* name, QRectF box, FontStyle font, H horizontal, const QString& text)
{
    PageObject object;
    object.name = QString::fromLatin1(name);
    object.box = box;
    object.font = font;
    object.horizontal = horizontal;
    object.text = text;
    return object;
}

template <typename Member> PageObject bound(const char* name, QRectF box, FontStyle font, H horizontal, Member member)
{
    PageObject object = freeText(name, box, font, horizontal, QString());
    object.boundColumn = &RecordFields::byMember(member);
    return object;
}

PageObject line(const char* name, QPointF from, qreal length)
{
    PageObject object;
    object.kind = Kind::Line;
    object.name = QString::fromLatin1(name);
    object.box = QRectF(from, QSizeF(length, 0));
    return object;
}

PageObject vCentred(PageObject object)
{
    object.vertical = V::Centre;
    return object;
}

PageObject coloured(PageObject object, const QColor& colour)
{
    object.colour = colour;
    return object;
}

/// The object with a room it takes only when its text cannot print whole in its box.
PageObject withRoom(PageObject object, const QRectF& room)
{
    object.roomToGrow = room;
    return object;
}

/// The object printing at one size with the other objects of its group.
PageObject inSizeGroup(PageObject object, const char* group)
{
    object.sizeGroup = QString::fromLatin1(group);
    return object;
}

/// The right edge of the printable area, in the pages' pixels.
qreal printableRight()
{
    return PageGeometry::paperSizePx().width() - 2 * marginPx;
}

/// The left edge of the free space that page 2's value rooms reach: the page's leftmost text starts at 12 px.
constexpr qreal page2RoomLeft = 8.0;

QString spaces(int count)
{
    return QString(count, QLatin1Char(' '));
}

/// An identity value as one printable line for an Arabic line: without an Arabic letter it is isolated as a
/// left-to-right run, so that a telephone "0550 12 34 56" after an Arabic label keeps the order it was typed
/// in instead of reading "56 34 12 0550".
QString inArabicLine(const QString& value)
{
    const QString printable = printableValue(value);
    const bool arabic = std::any_of(printable.cbegin(), printable.cend(),
                                    [](QChar c) { return c.script() == QChar::Script_Arabic && c.isLetter(); });
    if (arabic || printable.trimmed().isEmpty())
        return printable;
    return QChar(0x2066) + printable + QChar(0x2069); // LEFT-TO-RIGHT ISOLATE ... POP DIRECTIONAL ISOLATE
}

/// The footer: the workshop's web address followed by its invitation, or nothing at all without an address,
/// since the invitation would end on a colon and point nowhere.
QString footer(const WorkshopIdentity& identity, const QString& invitation)
{
    const QString web = printableValue(identity.web());
    return web.trimmed().isEmpty() ? QString() : inArabicLine(web) + invitation;
}

/// The installer's name beside "L'INSTALLATEUR". A name longer than its box was drawn for wraps, at 10 pt or
/// more, into the free space below and beside it: up to the right margin and down to above the footer rule.
PageObject signatureName(const QString& name)
{
    PageObject object = freeText("Memo16", {582.05, 870.75, 94.49, 30.24}, serif(16, true), H::Left, name);
    constexpr qreal footerRuleTop = 1016.00;
    object.roomToGrow =
        QRectF(QPointF(object.box.left(), object.box.top()), QPointF(printableRight(), footerRuleTop - 2));
    object.smallestPointSize = 10;
    return object;
}

QList<PageObject> makePage1(const WorkshopIdentity& identity)
{
    // Identity values are written on one line, as the record's values are.
    const QString name = printableValue(identity.name());
    const QRectF memo1(183.751855, 15.11812, 351.50, 37.80);
    return {
        coloured(
            freeText("Memo1", memo1, sans(16, true, true), H::Centre, QStringLiteral("ATTESTATION D'INSTALLATION")),
            blue),
        freeText(
            "Memo2", {7.56, 137.94, 695.43, 102.05}, serif(14), H::Justified,
            QStringLiteral("Nous soussignons M. ") + name +
                QStringLiteral(" installateur G.P.L Certifions que le véhicule décrit "
                               "ci-desous a été vérifié conformément à l'arrête 31/08/1983 relatif aux conditions "
                               "d'equipement de surveillance et l'exploitation des installations G.P.L équipant les "
                               "véhicules automobiles.")),
        freeText("Memo3", {7.56, 260.79, 124.72, 30.24}, serif(14, true), H::Justified,
                 QStringLiteral("Appartenant :")),
        freeText("Memo4", {7.56, 313.70, 124.72, 22.68}, serif(14, true), H::Left, QStringLiteral("Véhicule N° :")),
        freeText("Memo5", {7.56, 362.83, 124.72, 26.46}, serif(14, true), H::Left, QStringLiteral("Marque :")),
        freeText("Memo6", {7.56, 415.75, 94.49, 26.46}, serif(14, true), H::Left, QStringLiteral("Type :")),
        freeText("Memo7", {7.56, 464.88, 117.17, 26.46}, serif(14, true), H::Left, QStringLiteral("N° de Série :")),
        freeText("Memo8", {7.56, 557.80, 173.64, 26.46}, serif(14, true), H::Left,
                 QStringLiteral("Réservoir G.P.L N° :")),
        freeText("Memo9", {7.56, 602.71, 128.50, 26.46}, serif(14, true), H::Left, QStringLiteral("Epreuve du :")),
        freeText("Memo10", {7.56, 651.84, 94.49, 26.46}, serif(14, true), H::Left, QStringLiteral("Capacité :")),
        freeText("Memo11", {7.56, 700.76, 105.83, 26.46}, serif(14, true), H::Left, QStringLiteral("SINCERE :")),
        freeText("Memo12", {234.69, 812.60, 173.86, 22.68}, serif(14, true), H::Left,
                 QStringLiteral("Date de validité : du")),
        freeText("Memo13", {528.59, 812.60, 30.24, 22.68}, serif(14, true), H::Left, QStringLiteral("Au")),
        freeText("Memo14", {476.22, 71.81, 109.61, 22.68}, serif(14, false, true), H::Left,
                 printableValue(identity.town()) + QStringLiteral(" Le, ")),
        freeText("Memo15", {374.17, 869.97, 204.09, 26.46}, serif(16, true, true), H::Left,
                 QStringLiteral("L'INSTALLATEUR")),
        signatureName(name),
        // The three dates print at one size; a date with its time reaches toward the right margin where the
        // page is free, the start of validity keeps its box between "du" and "Au".
        inSizeGroup(withRoom(freeText("Memo28", {589.61, 75.59, 94.49, 18.90}, serif(13), H::Left,
                                      QStringLiteral("[Attest.\"Date_Start_Valid\"]")),
                             {589.61, 75.59, printableRight() - 589.61, 18.90}),
                    "dates"),
        bound("AttestAppart", {180.00, 262.00, 400.63, 22.90}, serif(13), H::Left, &AttestationRecord::owner),
        bound("AttestVehicle_Immatricul", {180.00, 316.00, 400.63, 18.90}, serif(13), H::Left,
              &AttestationRecord::registration),
        bound("AttestMarque", {180.00, 362.00, 400.63, 18.90}, serif(13), H::Left, &AttestationRecord::make),
        bound("AttestType", {179.00, 418.00, 400.63, 18.90}, serif(13), H::Left, &AttestationRecord::model),
        bound("AttestN_Serie", {180.00, 466.00, 400.63, 24.90}, serif(13), H::Left, &AttestationRecord::serialNumber),
        freeText("Memo17", {8.00, 512.00, 166.49, 26.90}, serif(14, true), H::Left,
                 QStringLiteral("Marque Réservoir :")),
        bound("AttestMarque_Reservoir", {180.00, 512.00, 400.63, 26.90}, serif(13), H::Left,
              &AttestationRecord::tankMake),
        bound("AttestN_Reservoir", {180.00, 559.00, 400.63, 25.90}, serif(13), H::Left, &AttestationRecord::tankNumber),
        // A test date written out in words takes the width of the other values.
        withRoom(
            bound("AttestEpreuve", {180.00, 605.00, 158.74, 18.90}, serif(13), H::Left, &AttestationRecord::testDate),
            {180.00, 605.00, 400.63, 18.90}),
        bound("AttestCapacity", {180.00, 653.00, 400.63, 18.90}, serif(13), H::Left, &AttestationRecord::capacity),
        bound("AttestCincere", {180.00, 703.00, 400.63, 18.90}, serif(13), H::Left,
              &AttestationRecord::certificateNumber),
        inSizeGroup(bound("AttestDate_Start_Valid", {414.00, 815.00, 109.74, 18.90}, serif(13), H::Left,
                          &AttestationRecord::startDate),
                    "dates"),
        inSizeGroup(withRoom(freeText("Memo18", {568.00, 815.00, 94.49, 18.90}, serif(13), H::Left,
                                      QStringLiteral("[<Attest.\"Date_Start_Valid\">+30]")),
                             {568.00, 815.00, printableRight() - 568.00, 18.90}),
                    "dates"),
        line("Line1", {1.00, 1016.00}, 716.00),
        freeText("Memo29", {11.00, 1021.00, 294.49, 23.90}, sans(10), H::Left,
                 footer(identity, QStringLiteral("  :  ضع إعلاناتك مجانا على    "))),
    };
}

QList<PageObject> makePage2(const WorkshopIdentity& identity)
{
    // Memo19 to Memo37 carry a 1.5 px frame width without sides: nothing is drawn and the text is not inset.
    auto framed = [](PageObject object) {
        object.frameWidth = 1.5;
        return object;
    };
    // The last line's label promises the telephone and the e-mail: both print, as one run, when given.
    QStringList contacts;
    for (const QString& contact : {identity.phone(), identity.email()}) {
        if (!printableValue(contact).trimmed().isEmpty())
            contacts.append(printableValue(contact));
    }
    const QString firstLines = spaces(31) + QStringLiteral("تسمية المركب : ") + inArabicLine(identity.nameArabic()) +
                               spaces(3) + QLatin1Char('\n') + spaces(19) + inArabicLine(identity.approval()) +
                               QStringLiteral(" : رقم الإعتماد") + spaces(2) + QLatin1Char('\n') +
                               QStringLiteral("             عنوان الورشة : ") + inArabicLine(identity.addressArabic()) +
                               QLatin1Char('\n');
    const QString contactsLabel = QStringLiteral("  رقم الهاتف / العنوان الإلكتروني : ");
    const QString identityBlock = firstLines + contactsLabel + inArabicLine(contacts.join(QStringLiteral(" / ")));
    // Contacts too long for the label's line (two telephones and an e-mail address) go below it, one a line.
    QString contactsBelow = firstLines + contactsLabel;
    for (const QString& contact : std::as_const(contacts))
        contactsBelow += QLatin1Char('\n') + inArabicLine(contact);
    const QString covers = QStringLiteral(".نوعية الخزانات و التجهيزات التي تمكن من إستعمال هذا الغاز  -") +
                           QLatin1Char('\n') + spaces(46) + QStringLiteral(".خدمات التركيب المقدمة  -") +
                           QString(6, QLatin1Char('\n')) + spaces(46);
    const QString exclusions =
        QStringLiteral(
            "يستثنى هذا الضمان العيوب و الأعطاب الناتجة عن سوء إستعمال هذه التجهيزات  أو الناجمة من جراء   ") +
        QLatin1Char('\n') + spaces(65) + QStringLiteral(".تدخلات مالكها أو أي شخص أو أي طرف آخر") + spaces(1);

    QList<PageObject> page{
        [&] {
            PageObject block = framed(
                freeText("Memo19", {374.00, 19.00, 333.49, 102.90}, serif(14, true), H::Justified, identityBlock));
            // Down to above the title: six lines at the block's own size.
            block.roomToGrow = QRectF(374.00, 19.00, 333.49, 139.00);
            block.roomText = contactsBelow;
            block.smallestPointSize = 10;
            return block;
        }(),
        framed(coloured(freeText("Memo20", {170.76, 162.55, 379.49, 46.90}, serif(26, true), H::Centre,
                                 QStringLiteral("شهـــــــادة ضمــــــــــان")),
                        blue)),
        framed(freeText("Memo21", {327.00, 271.00, 385.49, 21.90}, serif(14), H::Right,
                        QStringLiteral(": إن هذه الشهادة ذات مسؤولية محدودة , تم منحها لصاحبها السيد "))),
        // A long owner takes a second line, reaching toward the left margin; the next row's values start lower.
        framed(withRoom(
            bound("AttestAppart1", {32.00, 271.00, 291.63, 21.90}, serif(14), H::Right, &AttestationRecord::owner),
            QRectF(QPointF(page2RoomLeft, 271.00), QPointF(323.63, 316.00)))),
        framed(freeText("Memo22", {476.00, 307.00, 236.49, 18.90}, serif(14), H::Right,
                        QStringLiteral(" : مالك المركبة ذات المواصفات الآتية "))),
        framed(freeText("Memo23", {420.00, 346.00, 221.49, 18.90}, serif(14), H::Right,
                        QStringLiteral(": MARQUE - العلامة / الصنف -    "))),
        framed(freeText("Memo24", {533.00, 405.00, 108.49, 20.90}, serif(14), H::Right,
                        QStringLiteral("  : رقم التعريف -"))),
        framed(freeText("Memo25", {347.00, 437.00, 294.49, 20.90}, serif(14), H::Right,
                        QStringLiteral("  : IMMATRICULATION - رقم التسجيل - "))),
        framed(vCentred(freeText("Memo26", {523.00, 468.00, 118.49, 24.90}, serif(14), H::Right,
                                 QStringLiteral("  : مراجع الخزان - ")))),
        // The tank's four values reach toward the left margin, where the row is free.
        framed(withRoom(freeText("Memo27", {180.00, 469.00, 339.49, 20.90}, serif(14), H::Right,
                                 QStringLiteral("[Attest.\"Marque_Reservoir\"] - [Attest.\"N_Reservoir\"] - "
                                                "[Attest.\"Capacity\"] - [Attest.\"Epreuve\"]")),
                        QRectF(QPointF(page2RoomLeft, 469.00), QPointF(519.49, 489.90)))),
        framed(vCentred(freeText(
            "Memo30", {176.00, 512.00, 536.49, 28.90}, serif(14), H::Justified,
            QStringLiteral("GPL.C - قد قمت بتجهيزها بالتركيبات التي تمكن من إستعمال غاز البترول المميع وقودا")))),
        framed(vCentred(
            freeText("Memo31", {639.00, 550.00, 73.49, 22.90}, serif(14), H::Right, QStringLiteral(": وتخص ")))),
        framed(freeText("Memo32", {161.00, 584.00, 480.49, 44.90}, serif(14), H::Right, covers)),
        framed(vCentred(freeText(
            "Memo33", {117.00, 632.00, 595.49, 24.90}, serif(14), H::Justified,
            QStringLiteral(
                ".مدة هذا الضمان اثنا عشر ( 12 ) شهرا , إبتداءا من تسليم رخصة إستعمال غاز البترول المميع وقودا")))),
        framed(freeText("Memo34", {618.00, 676.00, 94.49, 21.90}, serif(14), H::Right, QStringLiteral(": إبتداءا من"))),
        framed(freeText("Memo35", {618.00, 709.00, 94.49, 21.90}, serif(14), H::Right, QStringLiteral(": إلى تاريخ"))),
        framed(freeText("Memo36", {14.00, 753.00, 698.49, 57.90}, serif(14), H::Right, exclusions)),
        framed(freeText("Memo37", {19.00, 860.00, 265.49, 34.90}, serif(16, true), H::Centre,
                        QStringLiteral("إمضاء و ختم المركب المعتمد"))),
        withRoom(bound("AttestMarque1", {218.00, 346.00, 197.63, 18.90}, serif(14), H::Right, &AttestationRecord::make),
                 QRectF(QPointF(page2RoomLeft, 346.00), QPointF(415.63, 364.90))),
        freeText("AttestN_Serie1", {78.00, 405.00, 450.63, 20.90}, serif(14), H::Right,
                 QStringLiteral("[Attest.\"N_Serie\"]")),
        bound("AttestVehicle_Immatricul1", {67.00, 437.00, 276.63, 20.90}, serif(14), H::Right,
              &AttestationRecord::registration),
        [] {
            PageObject object = freeText("Memo38", {450.00, 676.00, 164.49, 21.90}, serif(14), H::Right,
                                         QStringLiteral("[Attest.\"Date_Start_Valid\"]"));
            object.dayMonthYearFormat = true;
            return object;
        }(),
        [] {
            PageObject object = freeText("Memo39", {451.00, 709.00, 162.49, 21.90}, serif(14), H::Right,
                                         QStringLiteral("[<Attest.\"Date_Start_Valid\">+364]"));
            object.dayMonthYearFormat = true;
            return object;
        }(),
        line("Line2", {2.00, 1015.00}, 716.00),
        freeText("Memo40", {12.00, 1020.00, 429.49, 24.90}, sans(10), H::Left,
                 footer(identity, QStringLiteral("  :  ضع إعلاناتك مجانا على   "))),
        freeText("Memo41", {537.00, 375.00, 104.49, 21.90}, serif(14), H::Right, QStringLiteral(":Type - النوع -")),
        withRoom(bound("AttestType1", {294.00, 375.00, 235.98, 21.90}, serif(14), H::Right, &AttestationRecord::model),
                 QRectF(QPointF(page2RoomLeft, 375.00), QPointF(529.98, 396.90))),
    };
    // The rows where a value stands left of its label.
    static constexpr std::pair<const char*, const char*> rows[] = {
        {"AttestAppart1", "Memo21"},
        {"AttestMarque1", "Memo23"},
        {"AttestType1", "Memo41"},
        {"AttestN_Serie1", "Memo24"},
        {"AttestVehicle_Immatricul1", "Memo25"},
        {"Memo27", "Memo26"},
        {"Memo38", "Memo34"},
        {"Memo39", "Memo35"},
    };
    for (PageObject& object : page) {
        for (const auto& [value, label] : rows) {
            if (object.name == QLatin1String(value))
                object.rowLabel = QString::fromLatin1(label);
        }
    }
    return page;
}

} // namespace

QString columnName(Column column)
{
    return column ? QString::fromLatin1(column->column) : QString();
}

Column columnNamed(const QString& name)
{
    return RecordFields::byColumn(name);
}

const QList<PageObject>& pageObjects(int pageIndex)
{
    static const QList<PageObject> page1 = makePage1(WorkshopIdentity());
    static const QList<PageObject> page2 = makePage2(WorkshopIdentity());
    static const QList<PageObject> none;
    switch (pageIndex) {
    case 0:
        return page1;
    case 1:
        return page2;
    default:
        return none;
    }
}

QList<PageObject> pageObjects(int pageIndex, const WorkshopIdentity& identity)
{
    switch (pageIndex) {
    case 0:
        return makePage1(identity);
    case 1:
        return makePage2(identity);
    default:
        return {};
    }
}

QString printableValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const char16_t c = value.at(i).unicode();
        if (c == u'\r' && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
            continue; // one line break, one space
        if (c == u'\n' || c == u'\r' || c == u'\t' || c == 0x0B || c == 0x0C || c == 0x85 || c == 0x2028 || c == 0x2029)
            result.append(QLatin1Char(' '));
        else if ((c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F ||
                 c == 0x061C)
            continue;
        else
            result.append(value.at(i));
    }
    return result;
}

const PageObject* findObject(int pageIndex, const QString& name)
{
    for (const PageObject& object : pageObjects(pageIndex)) {
        if (object.name == name)
            return &object;
    }
    return nullptr;
}

} // namespace CertificateTemplate
