/*
 * Shows a PdfExportOptions in four tabs, Export, Information, Security and Viewer, each widget
 * filled from the options given; options() builds a fresh PdfExportOptions from the widgets'
 * current state. The dialog keeps no copy of the options it was given, so its caller reads
 * options() after an accepted exec. addText and addCheck create, name and place every editable
 * field the same way.
 */
#include "PdfExportDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>
#include <QVBoxLayout>

PdfExportDialog::PdfExportDialog(const PdfExportOptions& options, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PdfExportDialog"));
    // Left untranslated, as the preview's toolbar texts are.
    setWindowTitle(QStringLiteral("Export to PDF"));
    auto* tabs = new QTabWidget(this);

    auto* exportPage = new QWidget(tabs);
    auto* exportLayout = new QVBoxLayout(exportPage);
    m_compressed = addCheck(exportLayout, QStringLiteral("CompressedCheck"), tr("Compressed"), options.compressed);
    // Always embedded as subsets: without the font the Arabic page is unreadable on another machine.
    QCheckBox* embedded = addCheck(exportLayout, QStringLiteral("EmbeddedFontsCheck"), tr("Embedded fonts"), true);
    // Greyed out and kept in no member: options() sets nothing from it, so the operator cannot
    // turn it off.
    embedded->setEnabled(false);
    exportLayout->addStretch();
    tabs->addTab(exportPage, tr("Export"));

    auto* infoPage = new QWidget(tabs);
    // The form is created on the page, so addText can parent each edit to form->parentWidget().
    auto* infoForm = new QFormLayout(infoPage);
    m_title = addText(infoForm, QStringLiteral("TitleEdit"), tr("Title"), options.title);
    m_author = addText(infoForm, QStringLiteral("AuthorEdit"), tr("Author"), options.author);
    m_subject = addText(infoForm, QStringLiteral("SubjectEdit"), tr("Subject"), options.subject);
    m_keywords = addText(infoForm, QStringLiteral("KeywordsEdit"), tr("Keywords"), options.keywords);
    m_creator = addText(infoForm, QStringLiteral("CreatorEdit"), tr("Creator"), options.creator);
    m_producer = addText(infoForm, QStringLiteral("ProducerEdit"), tr("Producer"), options.producer);
    tabs->addTab(infoPage, tr("Information"));

    auto* securityPage = new QWidget(tabs);
    auto* securityForm = new QFormLayout(securityPage);
    // Passwords are taken as typed; an empty edit gives an empty password in the options.
    m_ownerPassword =
        addText(securityForm, QStringLiteral("OwnerPasswordEdit"), tr("Owner password"), options.ownerPassword);
    m_userPassword =
        addText(securityForm, QStringLiteral("UserPasswordEdit"), tr("User password"), options.userPassword);
    // Masked on screen only; text() still returns the password as typed.
    m_ownerPassword->setEchoMode(QLineEdit::Password);
    m_userPassword->setEchoMode(QLineEdit::Password);
    // A plain layout nested as one form row, so the four permission boxes stand under a single
    // "Permissions" label.
    auto* permissions = new QVBoxLayout;
    m_allowPrint = addCheck(permissions, QStringLiteral("PrintCheck"), tr("Print the document"), options.allowPrint);
    m_allowModify =
        addCheck(permissions, QStringLiteral("ModifyCheck"), tr("Modify the document"), options.allowModify);
    m_allowCopy = addCheck(permissions, QStringLiteral("CopyCheck"), tr("Copy text and graphics"), options.allowCopy);
    m_allowAnnotate = addCheck(permissions, QStringLiteral("AnnotateCheck"), tr("Add or modify text annotations"),
                               options.allowAnnotate);
    securityForm->addRow(tr("Permissions"), permissions);
    tabs->addTab(securityPage, tr("Security"));

    auto* viewerPage = new QWidget(tabs);
    auto* viewerLayout = new QVBoxLayout(viewerPage);
    // The viewer flags are only carried into the options here; what they do is up to PdfWriter.
    m_hideToolbar = addCheck(viewerLayout, QStringLiteral("HideToolbarCheck"), tr("Hide toolbar"), options.hideToolbar);
    m_hideMenubar = addCheck(viewerLayout, QStringLiteral("HideMenubarCheck"), tr("Hide menubar"), options.hideMenubar);
    m_hideWindowUi = addCheck(viewerLayout, QStringLiteral("HideWindowUiCheck"), tr("Hide window user interface"),
                              options.hideWindowUi);
    m_fitWindow = addCheck(viewerLayout, QStringLiteral("FitWindowCheck"), tr("Fit window"), options.fitWindow);
    m_centerWindow =
        addCheck(viewerLayout, QStringLiteral("CenterWindowCheck"), tr("Center window"), options.centerWindow);
    m_printScaling =
        addCheck(viewerLayout, QStringLiteral("PrintScalingCheck"), tr("Print scaling"), options.printScaling);
    viewerLayout->addStretch();
    tabs->addTab(viewerPage, tr("Viewer"));

    // OK only accepts; the values are read through options() afterwards, so a cancel leaves the
    // caller's options untouched.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs);
    layout->addWidget(buttons);
}

// The edit's parent is the widget the form was created on, here the tab page; addRow places it
// beside its label.
QLineEdit* PdfExportDialog::addText(QFormLayout* form, const QString& objectName, const QString& label,
                                    const QString& value)
{
    auto* edit = new QLineEdit(value, form->parentWidget());
    edit->setObjectName(objectName);
    form->addRow(label, edit);
    return edit;
}

// Parented to the dialog so it is owned even before its layout is installed; taking any QLayout
// lets the same helper serve the tab pages and the nested permissions column.
QCheckBox* PdfExportDialog::addCheck(QLayout* layout, const QString& objectName, const QString& label, bool value)
{
    auto* check = new QCheckBox(label, this);
    check->setObjectName(objectName);
    check->setChecked(value);
    layout->addWidget(check);
    return check;
}

// Built from the widgets alone, so whatever the operator left or changed is what the export gets.
PdfExportOptions PdfExportDialog::options() const
{
    PdfExportOptions options;
    options.compressed = m_compressed->isChecked();
    options.title = m_title->text();
    options.author = m_author->text();
    options.subject = m_subject->text();
    options.keywords = m_keywords->text();
    options.creator = m_creator->text();
    options.producer = m_producer->text();
    options.ownerPassword = m_ownerPassword->text();
    options.userPassword = m_userPassword->text();
    options.allowPrint = m_allowPrint->isChecked();
    options.allowModify = m_allowModify->isChecked();
    options.allowCopy = m_allowCopy->isChecked();
    options.allowAnnotate = m_allowAnnotate->isChecked();
    options.hideToolbar = m_hideToolbar->isChecked();
    options.hideMenubar = m_hideMenubar->isChecked();
    options.hideWindowUi = m_hideWindowUi->isChecked();
    options.fitWindow = m_fitWindow->isChecked();
    options.centerWindow = m_centerWindow->isChecked();
    options.printScaling = m_printScaling->isChecked();
    return options;
}
