<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Csv</name>
    <message>
        <source>line longer than any record can be (over %1 characters)</source>
        <translation>ligne plus longue que tout enregistrement possible (plus de %1 caractères)</translation>
    </message>
    <message>
        <source>broken quote: text after a closing quote</source>
        <translation>guillemet mal placé : du texte après un guillemet fermant</translation>
    </message>
    <message>
        <source>broken quote: a quote inside a field that does not start with one</source>
        <translation>guillemet mal placé : un guillemet dans un champ qui ne commence pas par un guillemet</translation>
    </message>
    <message>
        <source>broken quote: the quote opened on line %1 is never closed</source>
        <translation>guillemet mal placé : le guillemet ouvert ligne %1 n’est jamais fermé</translation>
    </message>
</context>
<context>
    <name>DatabaseCopy</name>
    <message>
        <source>%1 already holds records; nothing copied (--append adds to them)</source>
        <translation>%1 contient déjà des enregistrements ; rien n’a été copié (--append les ajoute)</translation>
    </message>
    <message>
        <source>record %1 (number %2): %3; nothing copied</source>
        <translation>enregistrement %1 (numéro %2) : %3 ; rien n’a été copié</translation>
    </message>
    <message>
        <source>a history entry names record %1, which the copy does not know</source>
        <translation>une entrée de l’historique désigne l’enregistrement %1, que la copie ne connaît pas</translation>
    </message>
    <message>
        <source>the workshop identity read back from the copy differs from the source&apos;s</source>
        <translation>l’identité de l’atelier relue dans la copie diffère de celle de la source</translation>
    </message>
    <message>
        <source>%1; nothing copied</source>
        <translation>%1 ; rien n’a été copié</translation>
    </message>
</context>
<context>
    <name>DbError</name>
    <message>
        <source>cannot use %1</source>
        <translation>impossible d’utiliser %1</translation>
    </message>
    <message>
        <source>the database refused the operation</source>
        <translation>la base de données a refusé l’opération</translation>
    </message>
    <message>
        <source>the database is busy: another program is writing to it; try again in a moment</source>
        <translation>la base de données est occupée : un autre programme y écrit ; réessayez dans un instant</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message>
        <source>the database cannot be written: the file or its folder is read-only</source>
        <translation>la base de données ne peut pas être modifiée : le fichier ou son dossier est en lecture seule</translation>
    </message>
    <message>
        <source>the disk could not be read or written</source>
        <translation>le disque n’a pas pu être lu ou écrit</translation>
    </message>
    <message>
        <source>the database is damaged</source>
        <translation>la base de données est endommagée</translation>
    </message>
    <message>
        <source>the file is not a database of this program, or it does not open with the key</source>
        <translation>le fichier n’est pas une base de données de ce programme, ou il ne s’ouvre pas avec la clé</translation>
    </message>
    <message>
        <source>the database file cannot be opened</source>
        <translation>le fichier de la base de données ne peut pas être ouvert</translation>
    </message>
    <message>
        <source>a value was refused by the rules of the table</source>
        <translation>une valeur a été refusée par les règles de la table</translation>
    </message>
    <message>
        <source>the copy was stopped</source>
        <translation>la copie a été interrompue</translation>
    </message>
    <message>
        <source>the database is not open</source>
        <translation>la base de données n’est pas ouverte</translation>
    </message>
    <message>
        <source>an empty database key is refused</source>
        <translation>une clé de base de données vide est refusée</translation>
    </message>
    <message>
        <source>the database engine cannot be started</source>
        <translation>le moteur de base de données ne peut pas démarrer</translation>
    </message>
    <message>
        <source>this is a Microsoft Access file (the old program&apos;s database?), not a database of this program: to bring its records over, see &quot;Coming from the old program&quot; in the README</source>
        <translation>c’est un fichier Microsoft Access (la base de l’ancien programme ?), pas une base de ce programme : pour en reprendre les enregistrements, voyez « Coming from the old program » dans le README</translation>
    </message>
    <message>
        <source>%1 has the structure of version %2, made by a newer program; this one knows up to version %3 and writes nothing into it: install the newer program</source>
        <translation>%1 a la structure de la version %2, faite par un programme plus récent ; celui-ci connaît jusqu’à la version %3 et n’y écrit rien : installez le programme plus récent</translation>
    </message>
    <message>
        <source>the workshop identity was not changed</source>
        <translation>l’identité de l’atelier n’a pas été modifiée</translation>
    </message>
    <message>
        <source>%1 is not a date</source>
        <translation>%1 n’est pas une date</translation>
    </message>
    <message>
        <source>%1 holds a NUL character, which the server cannot store</source>
        <translation>%1 contient un caractère NUL, que le serveur ne peut pas enregistrer</translation>
    </message>
    <message>
        <source>%1 is not a database address</source>
        <translation>%1 n’est pas une adresse de base de données</translation>
    </message>
    <message>
        <source>cannot connect to %1</source>
        <translation>connexion impossible à %1</translation>
    </message>
    <message>
        <source>the connection to %1 was lost</source>
        <translation>la connexion à %1 a été perdue</translation>
    </message>
    <message>
        <source>the server refused the operation</source>
        <translation>le serveur a refusé l’opération</translation>
    </message>
    <message>
        <source>this account may not read this database on the server</source>
        <translation>ce compte n’a pas le droit de lire cette base sur le serveur</translation>
    </message>
    <message>
        <source>this account may not change this database on the server (ask its administrator for the right to write)</source>
        <translation>ce compte n’a pas le droit de modifier cette base sur le serveur (demandez à son administrateur le droit d’écrire)</translation>
    </message>
    <message>
        <source>the database %1 does not store UTF8 texts; create it with ENCODING &apos;UTF8&apos;</source>
        <translation>la base %1 n’enregistre pas les textes en UTF8 ; créez-la avec ENCODING &apos;UTF8&apos;</translation>
    </message>
    <message>
        <source>cannot use the database %1: it is not a PostgreSQL connection URI or key=value string</source>
        <translation>impossible d’utiliser la base %1 : ce n’est pas une adresse PostgreSQL (URI ou clé=valeur)</translation>
    </message>
    <message>
        <source>cannot use the database %1: the address holds a password; remove it and put it in ~/.pgpass, PGPASSWORD or a service file</source>
        <translation>impossible d’utiliser la base %1 : l’adresse contient un mot de passe ; retirez-le et mettez-le dans ~/.pgpass, PGPASSWORD ou un fichier de service</translation>
    </message>
    <message>
        <source>cannot create the folder %1</source>
        <translation>impossible de créer le dossier %1</translation>
    </message>
    <message>
        <source>cannot write in the folder %1</source>
        <translation>le dossier %1 n’accepte pas l’écriture</translation>
    </message>
    <message>
        <source>cannot write %1</source>
        <translation>impossible d’écrire %1</translation>
    </message>
    <message>
        <source>cannot copy %1 to %2</source>
        <translation>impossible de copier %1 vers %2</translation>
    </message>
    <message>
        <source>cannot rename %1 to %2</source>
        <translation>impossible de renommer %1 en %2</translation>
    </message>
    <message>
        <source>%1 already exists; it is left as it is</source>
        <translation>%1 existe déjà ; il est laissé tel quel</translation>
    </message>
    <message>
        <source>cannot hold %1 while it is written</source>
        <translation>impossible de réserver %1 pendant son écriture</translation>
    </message>
    <message>
        <source>nothing to put in place of %1</source>
        <translation>rien à mettre à la place de %1</translation>
    </message>
    <message>
        <source>cannot open the lock %1</source>
        <translation>impossible d’ouvrir le verrou %1</translation>
    </message>
    <message>
        <source>%1 is open in the program (it holds the lock %2): close the program first</source>
        <translation>%1 est ouvert dans le programme (il tient le verrou %2) : fermez d’abord le programme</translation>
    </message>
    <message>
        <source>cannot lock %1</source>
        <translation>impossible de verrouiller %1</translation>
    </message>
    <message>
        <source>cannot lock %1: it keeps being replaced</source>
        <translation>impossible de verrouiller %1 : il est sans cesse remplacé</translation>
    </message>
    <message>
        <source>%1 is missing</source>
        <translation>%1 introuvable</translation>
    </message>
    <message>
        <source>%1: no such file</source>
        <translation>%1 : fichier introuvable</translation>
    </message>
    <message>
        <source>%1: the file is empty</source>
        <translation>%1 : le fichier est vide</translation>
    </message>
    <message>
        <source>%1 is damaged</source>
        <translation>%1 est endommagé</translation>
    </message>
    <message>
        <source>%1 does not open with the key</source>
        <translation>%1 ne s’ouvre pas avec la clé</translation>
    </message>
    <message>
        <source>%1 is damaged: its integrity check found faults</source>
        <translation>%1 est endommagé : la vérification d’intégrité a trouvé des défauts</translation>
    </message>
    <message>
        <source>%1 has no usable table %2</source>
        <translation>%1 n’a pas de table %2 utilisable</translation>
    </message>
    <message>
        <source>%1: the table cannot be read</source>
        <translation>%1 : la table ne peut pas être lue</translation>
    </message>
    <message>
        <source>%1 has no current search index (build it with &quot;gpl-attest-db index&quot;)</source>
        <translation>%1 n’a pas d’index de recherche à jour (construisez-le avec « gpl-attest-db index »)</translation>
    </message>
    <message>
        <source>%1: the search index cannot be read</source>
        <translation>%1 : l’index de recherche ne peut pas être lu</translation>
    </message>
    <message>
        <source>%1: the search index does not match the table (%2 entries expected, %3 found)</source>
        <translation>%1 : l’index de recherche ne correspond pas à la table (%2 entrées attendues, %3 trouvées)</translation>
    </message>
    <message>
        <source>the database stayed locked by another program</source>
        <translation>la base de données est restée verrouillée par un autre programme</translation>
    </message>
    <message>
        <source>the copy failed its check</source>
        <translation>la copie n’a pas passé sa vérification</translation>
    </message>
    <message>
        <source>the copy holds %1 records instead of %2</source>
        <translation>la copie contient %1 enregistrements au lieu de %2</translation>
    </message>
    <message>
        <source>the backup cannot be restored</source>
        <translation>la sauvegarde ne peut pas être restaurée</translation>
    </message>
    <message>
        <source>the restored database failed its check</source>
        <translation>la base restaurée n’a pas passé sa vérification</translation>
    </message>
    <message>
        <source>the restored database holds %1 records instead of %2</source>
        <translation>la base restaurée contient %1 enregistrements au lieu de %2</translation>
    </message>
    <message>
        <source>%1 already exists; nothing was changed</source>
        <translation>%1 existe déjà ; rien n’a été modifié</translation>
    </message>
    <message>
        <source>the copy does not match its source (%1 rows and %2 history entries, checksum %3; source %4 rows and %5 history entries, checksum %6); nothing copied</source>
        <translation>la copie ne correspond pas à sa source (%1 lignes et %2 entrées d’historique, somme de contrôle %3 ; source %4 lignes et %5 entrées d’historique, somme de contrôle %6) ; rien n’a été copié</translation>
    </message>
    <message>
        <source>%1 keeps no history of corrections (an older structure): bring it to the current one with &quot;gpl-attest-db upgrade&quot; first</source>
        <translation>%1 ne garde pas d’historique des corrections (structure plus ancienne) : mettez-la d’abord à jour avec « gpl-attest-db upgrade »</translation>
    </message>
    <message>
        <source>%1 number(s) were added meanwhile by another program (an import at the same time?)</source>
        <translation>%1 numéro(s) ajouté(s) entre-temps par un autre programme (une importation en même temps ?)</translation>
    </message>
    <message>
        <source>cannot connect to %1: the PostgreSQL client library libpq.so.5 is not installed or cannot be loaded (Debian package libpq5)</source>
        <translation>connexion impossible à %1 : la bibliothèque cliente de PostgreSQL libpq.so.5 n’est pas installée ou ne peut pas être chargée (paquet Debian libpq5)</translation>
    </message>
</context>
<context>
    <name>ExportFile</name>
    <message>
        <source>cannot write %1 (%2)</source>
        <translation>impossible d’écrire %1 (%2)</translation>
    </message>
</context>
<context>
    <name>PageRenderer</name>
    <message>
        <source>There is no page to print</source>
        <translation>Il n’y a aucune page à imprimer</translation>
    </message>
    <message>
        <source>The device does not take A4 pages</source>
        <translation>Le périphérique n’accepte pas les pages A4</translation>
    </message>
    <message>
        <source>The output device could not be opened</source>
        <translation>Le périphérique de sortie n’a pas pu être ouvert</translation>
    </message>
    <message>
        <source>The output device refused a new page</source>
        <translation>Le périphérique de sortie a refusé une nouvelle page</translation>
    </message>
    <message>
        <source>The output could not be completed</source>
        <translation>La sortie n’a pas pu être terminée</translation>
    </message>
</context>
<context>
    <name>PdfWriter</name>
    <message>
        <source>the program&apos;s PDF module cannot be loaded; reinstall the program (%1)</source>
        <translation>le module PDF du programme ne peut pas être chargé ; réinstallez le programme (%1)</translation>
    </message>
</context>
<context>
    <name>PgConnection</name>
    <message>
        <source>PostgreSQL (address not readable)</source>
        <translation>PostgreSQL (adresse illisible)</translation>
    </message>
</context>
<context>
    <name>PreparedDocument</name>
    <message>
        <source>Prepared report (*.%1)</source>
        <translation>Rapport préparé (*.%1)</translation>
    </message>
    <message>
        <source>A list is not kept as a prepared report: print it or export it to PDF</source>
        <translation>Une liste ne se garde pas comme rapport préparé : imprimez-la ou exportez-la en PDF</translation>
    </message>
    <message>
        <source>The prepared report could not be written: %1</source>
        <translation>Le rapport préparé n’a pas pu être écrit : %1</translation>
    </message>
    <message>
        <source>This file is not a prepared report</source>
        <translation>Ce fichier n’est pas un rapport préparé</translation>
    </message>
    <message>
        <source>This prepared report was written by another version of the program</source>
        <translation>Ce rapport préparé a été écrit par une autre version du programme</translation>
    </message>
    <message>
        <source>The prepared report is damaged or incomplete</source>
        <translation>Le rapport préparé est endommagé ou incomplet</translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation>Impossible d’ouvrir %1 : %2</translation>
    </message>
</context>
<context>
    <name>RecordCsv</name>
    <message>
        <source>%1 is not UTF-8 text; save it from the spreadsheet as &quot;CSV UTF-8&quot;, or name its encoding with --encoding (--encoding WINDOWS-1252 for a French Excel, --encoding WINDOWS-1256 for an Arabic one)</source>
        <translation>%1 n’est pas un texte UTF-8 ; enregistrez-le depuis le tableur en « CSV UTF-8 », ou nommez son codage avec --encoding (--encoding WINDOWS-1252 pour un Excel français, --encoding WINDOWS-1256 pour un Excel arabe)</translation>
    </message>
    <message>
        <source>unknown encoding &quot;%1&quot;</source>
        <translation>codage inconnu « %1 »</translation>
    </message>
    <message>
        <source>%1 is not %2 text (byte %3)</source>
        <translation>%1 n’est pas un texte %2 (octet %3)</translation>
    </message>
    <message>
        <source>line %1: the column &quot;%2&quot; appears twice</source>
        <translation>ligne %1 : la colonne « %2 » apparaît deux fois</translation>
    </message>
    <message>
        <source>line %1: unknown column &quot;%2&quot; (the columns are: %3)</source>
        <translation>ligne %1 : colonne inconnue « %2 » (les colonnes sont : %3)</translation>
    </message>
    <message>
        <source>line %1: the header has no column &quot;%2&quot;</source>
        <translation>ligne %1 : l’en-tête n’a pas de colonne « %2 »</translation>
    </message>
    <message>
        <source>cannot read %1 (%2)</source>
        <translation>impossible de lire %1 (%2)</translation>
    </message>
    <message>
        <source>line %1: %2</source>
        <translation>ligne %1 : %2</translation>
    </message>
    <message>
        <source>missing column: %1 fields instead of %2</source>
        <translation>colonne manquante : %1 champs au lieu de %2</translation>
    </message>
    <message>
        <source>too many fields: %1 instead of %2</source>
        <translation>trop de champs : %1 au lieu de %2</translation>
    </message>
    <message>
        <source>text over %1 characters in &quot;%2&quot;</source>
        <translation>texte de plus de %1 caractères dans « %2 »</translation>
    </message>
    <message>
        <source>empty &quot;%1&quot; (--allow-empty imports it)</source>
        <translation>« %1 » vide (--allow-empty l’importe)</translation>
    </message>
    <message>
        <source>NUL character in &quot;%1&quot;</source>
        <translation>caractère NUL dans « %1 »</translation>
    </message>
    <message>
        <source>impossible date &quot;%1&quot; (expected day first: dd/MM/yyyy HH:mm:ss)</source>
        <translation>date impossible « %1 » (le jour d’abord : dd/MM/yyyy HH:mm:ss)</translation>
    </message>
    <message>
        <source>date &quot;%1&quot; with a two-digit year in the old table&apos;s export: mdb-export writes the month first unless it is run with -T &apos;%d/%m/%Y %H:%M:%S&apos;</source>
        <translation>date « %1 » avec une année à deux chiffres dans l’export de l’ancienne table : mdb-export écrit le mois d’abord, sauf lancé avec -T &apos;%d/%m/%Y %H:%M:%S&apos;</translation>
    </message>
    <message>
        <source>date &quot;%1&quot; is more than a year after today</source>
        <translation>la date « %1 » est plus d’un an après aujourd’hui</translation>
    </message>
    <message>
        <source>impossible id &quot;%1&quot;</source>
        <translation>identifiant impossible « %1 »</translation>
    </message>
    <message>
        <source>number %1 is already in the database</source>
        <translation>le numéro %1 est déjà dans la base</translation>
    </message>
    <message>
        <source>number %1 is also on line %2</source>
        <translation>le numéro %1 est aussi à la ligne %2</translation>
    </message>
    <message>
        <source>%1 holds no header line</source>
        <translation>%1 n’a pas de ligne d’en-tête</translation>
    </message>
    <message>
        <source>%1 line(s) refused; nothing imported</source>
        <translation>%1 ligne(s) refusée(s) ; rien n’a été importé</translation>
    </message>
    <message>
        <source>%1 line(s) with a value the certificate will not print whole; nothing imported</source>
        <translation>%1 ligne(s) avec une valeur que le certificat n’imprimera pas en entier ; rien n’a été importé</translation>
    </message>
    <message>
        <source>%1 duplicate number(s); nothing imported (--allow-duplicates imports them)</source>
        <translation>%1 numéro(s) en double ; rien n’a été importé (--allow-duplicates les importe)</translation>
    </message>
    <message>
        <source>number %1 was added meanwhile by another program</source>
        <translation>le numéro %1 a été ajouté entre-temps par un autre programme</translation>
    </message>
    <message>
        <source>line %1: %2; nothing imported</source>
        <translation>ligne %1 : %2 ; rien n’a été importé</translation>
    </message>
    <message>
        <source>%1; nothing imported</source>
        <translation>%1 ; rien n’a été importé</translation>
    </message>
</context>
<context>
    <name>RecordHistory</name>
    <message>
        <source>Deletion</source>
        <translation>Suppression</translation>
    </message>
    <message>
        <source>Correction</source>
        <translation>Correction</translation>
    </message>
    <message>
        <source>no correction or deletion kept</source>
        <translation>aucune correction ni suppression gardée</translation>
    </message>
    <message>
        <source>%1  %2  record %3</source>
        <translation>%1  %2  enregistrement %3</translation>
    </message>
</context>
<context>
    <name>RecordXlsx</name>
    <message>
        <source>cannot write %1 (%2)</source>
        <translation>impossible d’écrire %1 (%2)</translation>
    </message>
    <message>
        <source>cannot write %1: the workbook cannot be created</source>
        <translation>impossible d’écrire %1 : le classeur ne peut pas être créé</translation>
    </message>
    <message>
        <source>more than %1 records do not fit in one sheet; export them to a .csv file, or in parts with --from and --to</source>
        <translation>plus de %1 enregistrements ne tiennent pas dans une feuille ; exportez-les dans un fichier .csv, ou par parties avec --from et --to</translation>
    </message>
    <message>
        <source>cannot write %1: no temporary folder (%2)</source>
        <translation>impossible d’écrire %1 : pas de dossier temporaire (%2)</translation>
    </message>
    <message>
        <source>cannot read the workbook made for %1 (%2)</source>
        <translation>impossible de lire le classeur fait pour %1 (%2)</translation>
    </message>
    <message>
        <source>cannot write %1: the program&apos;s Excel module cannot be loaded; reinstall the program (%2)</source>
        <translation>impossible d’écrire %1 : le module Excel du programme ne peut pas être chargé ; réinstallez le programme (%2)</translation>
    </message>
</context>
<context>
    <name>SafeFileWrite</name>
    <message>
        <source>Cannot create %1: %2</source>
        <translation>Impossible de créer %1 : %2</translation>
    </message>
    <message>
        <source>the disk may be full</source>
        <translation>le disque est peut-être plein</translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation>Impossible d’écrire %1 : %2</translation>
    </message>
</context>
<context>
    <name>WorkshopIdentity</name>
    <message>
        <source>unknown identity key &quot;%1&quot; (known: %2)</source>
        <translation>clé d’identité inconnue « %1 » (connues : %2)</translation>
    </message>
    <message>
        <source>Installer&apos;s name</source>
        <translation>Nom de l&apos;installateur</translation>
    </message>
    <message>
        <source>page 1, after &quot;Nous soussignons M.&quot; and under &quot;L&apos;INSTALLATEUR&quot;</source>
        <translation>page 1, après « Nous soussignons M. » et sous « L&apos;INSTALLATEUR »</translation>
    </message>
    <message>
        <source>Name in Arabic</source>
        <translation>Nom en arabe</translation>
    </message>
    <message>
        <source>identity block at the top of page 2</source>
        <translation>bloc d&apos;identité en haut de la page 2</translation>
    </message>
    <message>
        <source>Approval number</source>
        <translation>N° d&apos;agrément</translation>
    </message>
    <message>
        <source>Town</source>
        <translation>Ville</translation>
    </message>
    <message>
        <source>page 1, before the date at the top (&quot;... Le,&quot;)</source>
        <translation>page 1, devant la date en haut (« … Le, »)</translation>
    </message>
    <message>
        <source>Address (Arabic)</source>
        <translation>Adresse (arabe)</translation>
    </message>
    <message>
        <source>Telephone</source>
        <translation>Téléphone</translation>
    </message>
    <message>
        <source>E-mail</source>
        <translation>E-mail</translation>
    </message>
    <message>
        <source>Web site (page footer)</source>
        <translation>Site web (pied de page)</translation>
    </message>
    <message>
        <source>footer of both pages</source>
        <translation>pied des deux pages</translation>
    </message>
    <message>
        <source>Price</source>
        <translation>Prix</translation>
    </message>
    <message>
        <source>price panel of the entry window, not on the certificate</source>
        <translation>panneau du prix de la fenêtre de saisie, pas sur le certificat</translation>
    </message>
    <message>
        <source>%1 &quot;%2&quot;</source>
        <extracomment>The tool names a field by its key, then the label the identity dialog gives it.</extracomment>
        <translation>%1 « %2 »</translation>
    </message>
    <message>
        <source>No certificate until the workshop identity is saved (missing: %1). In the program: &quot;Identité de l&apos;atelier&quot; (Ctrl+I); with the tool: gpl-attest-db identity name=… name_ar=… approval=… town=…</source>
        <extracomment>%1 the labels of the fields still missing. The French, then on its own line the Arabic, embedded right to left (U+202B ... U+202C).</extracomment>
        <translation>Aucun certificat tant que l&apos;identité de l&apos;atelier n&apos;est pas enregistrée (manque : %1). Dans le programme : « Identité de l&apos;atelier » (Ctrl+I) ; avec l&apos;outil : gpl-attest-db identity name=… name_ar=… approval=… town=…
‫لا تصدر أي شهادة قبل تسجيل هوية الورشة : سجلوها في نافذة « Identité de l&apos;atelier » (Ctrl+I).‬</translation>
    </message>
    <message>
        <source>%1 (%2): required, it cannot be left empty</source>
        <translation>%1 (%2) : obligatoire, ne peut pas rester vide</translation>
    </message>
    <message>
        <source>%1 (%2): %3 characters, more than %4: the value is refused</source>
        <extracomment>%3 the value&apos;s length, %4 the most a value may have.</extracomment>
        <translation>%1 (%2) : %3 caractères, plus de %4 : la valeur est refusée</translation>
    </message>
    <message>
        <source>%1 (%2): a line break or another control character: the value is refused</source>
        <translation>%1 (%2) : saut de ligne ou autre caractère de commande : la valeur est refusée</translation>
    </message>
    <message>
        <source>%1 (%2): too long to print whole on the certificate</source>
        <translation>%1 (%2) : trop long pour être imprimé en entier sur le certificat</translation>
    </message>
    <message>
        <source>%1; %2</source>
        <extracomment>Two refusals, or more, one after the other.</extracomment>
        <translation>%1 ; %2</translation>
    </message>
    <message>
        <source>%1; nothing was changed</source>
        <extracomment>%1 the refusals.</extracomment>
        <translation>%1 ; rien n&apos;a été modifié</translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>it is a symbolic link</source>
        <translation>c’est un lien symbolique</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>it is not a folder</source>
        <translation>ce n’est pas un dossier</translation>
    </message>
    <message>
        <source>it belongs to another user</source>
        <translation>il appartient à un autre utilisateur</translation>
    </message>
</context>
<context>
    <name>DerivedKey</name>
    <message>
        <source>the key cache %1 is not used: %2</source>
        <translation>le cache de clés %1 n’est pas utilisé : %2</translation>
    </message>
</context>
</TS>
