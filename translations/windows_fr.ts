<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Application</name>
    <message>
        <source>Database made by a newer program (version %1, this program: %2): nothing will be written to it; install the newer program</source>
        <translation>Base faite par un programme plus récent (version %1, ce programme : %2) : rien n&apos;y sera écrit ; installez le programme récent / قاعدة البيانات من برنامج أحدث : لن يكتب فيها شيء</translation>
    </message>
    <message>
        <source>The server&apos;s database is at version %1 (this program: %2): run &quot;gpl-attest-db upgrade&quot; once, with the programs of the other workstations stopped</source>
        <translation>La base du serveur est en version %1 (ce programme : %2) : faites « gpl-attest-db upgrade » une fois, les programmes des autres postes arrêtés / قاعدة بيانات الخادم تحتاج إلى تحديث</translation>
    </message>
    <message>
        <source>Database upgrade impossible: %1</source>
        <translation>Mise à jour de la base impossible : %1 / تعذر تحديث قاعدة البيانات</translation>
    </message>
    <message>
        <source>Database upgraded from version %1 to version %2; copy from before: %3</source>
        <translation>Base mise à jour de la version %1 à la version %2 ; copie d&apos;avant : %3 / تم تحديث قاعدة البيانات</translation>
    </message>
</context>
<context>
    <name>CertificatePreview</name>
    <message>
        <source>Workshop identity</source>
        <translation>Identité de l&apos;atelier</translation>
    </message>
</context>
<context>
    <name>CutValuesWarning</name>
    <message>
        <source>Too long to be printed whole on the certificate: %1.
Save anyway?</source>
        <extracomment>%1 the fields, by the labels of the windows; the French, then &quot; / &quot; and the Arabic.</extracomment>
        <translation>Trop long pour être imprimé en entier sur le certificat : %1.
Enregistrer quand même ? / هذه المعلومات أطول من أن تطبع كاملة على الشهادة. هل تريد الحفظ رغم ذلك ؟</translation>
    </message>
    <message>
        <source>%1 (page %2)</source>
        <extracomment>A field cut short on the certificate: %1 its label on the windows, %2 the page (1 or 2).</extracomment>
        <translation>%1 (page %2)</translation>
    </message>
</context>
<context>
    <name>DailyBackup</name>
    <message>
        <source>no valid backup</source>
        <translation>aucune sauvegarde valide</translation>
    </message>
    <message>
        <source>newest valid backup: %1</source>
        <translation>dernière sauvegarde valide : %1</translation>
    </message>
    <message>
        <source>database damaged (%1); %2</source>
        <translation>base de données endommagée (%1) ; %2</translation>
    </message>
    <message>
        <source>Check the clock: %1, newest copy from %2; copies kept</source>
        <extracomment>A status line: the French, then &quot; / &quot; and the Arabic, as the window&apos;s other messages.</extracomment>
        <translation>Horloge à vérifier : %1, dernière copie du %2 ; copies gardées / تحقق من ساعة الجهاز، لم تحذف أي نسخة</translation>
    </message>
    <message>
        <source>Check the clock: %1, the copy from %2 is newer; copies kept</source>
        <extracomment>A status line: the French, then &quot; / &quot; and the Arabic, as the window&apos;s other messages.</extracomment>
        <translation>Horloge à vérifier : %1, copie du %2 plus récente ; copies gardées / تحقق من ساعة الجهاز، لم تحذف أي نسخة</translation>
    </message>
</context>
<context>
    <name>DateEdit</name>
    <message>
        <source>Today</source>
        <translation>Aujourd&apos;hui</translation>
    </message>
</context>
<context>
    <name>DuplicateNumberWarning</name>
    <message>
        <source>Number %1 already belongs to %2 (%3). Save anyway?</source>
        <extracomment>The French sentence, then the Arabic one on a line of its own.</extracomment>
        <translation>Le numéro %1 est déjà celui de %2 (%3). Enregistrer quand même ?
الرقم %1 مسجل من قبل باسم %2 (%3). هل تريد الحفظ رغم ذلك ؟</translation>
    </message>
</context>
<context>
    <name>EntryWindow</name>
    <message>
        <source>Workshop identity…</source>
        <translation>Identité de l&apos;atelier…</translation>
    </message>
    <message>
        <source>Ctrl+N: next number</source>
        <translation>Ctrl+N : numéro suivant / الرقم التالي</translation>
    </message>
    <message>
        <source>© 2026 All rights reserved</source>
        <translation>© 2026 Tous droits réservés</translation>
    </message>
    <message>
        <source>Phone: %1</source>
        <translation>Tél : %1</translation>
    </message>
    <message>
        <source>Workshop identity to be saved</source>
        <extracomment>The French line, then the Arabic one.</extracomment>
        <translation>Identité de l&apos;atelier à enregistrer
هوية الورشة غير مسجلة بعد</translation>
    </message>
    <message>
        <source>Backup impossible: %1</source>
        <extracomment>Ends with the Arabic of &quot;backup impossible&quot;, as the window&apos;s other status messages do.</extracomment>
        <translation>Sauvegarde impossible : %1 / تعذر إنشاء النسخة الاحتياطية</translation>
    </message>
</context>
<context>
    <name>GuaranteeDueDialog</name>
    <message>
        <source>Guarantees coming due</source>
        <translation>Garanties à échéance / الضمانات التي تنتهي قريبا</translation>
    </message>
    <message>
        <source>Guarantee ending within the next days:</source>
        <translation>Fin de garantie dans les prochains jours :</translation>
    </message>
    <message>
        <source>Export (CSV)…</source>
        <translation>Exporter (CSV)…</translation>
    </message>
    <message>
        <source>Export (Excel)…</source>
        <translation>Exporter (Excel)…</translation>
    </message>
    <message>
        <source>Print…</source>
        <translation>Imprimer…</translation>
    </message>
    <message>
        <source>Guarantee ends</source>
        <translation>Fin de garantie</translation>
    </message>
    <message>
        <source>Guarantees coming due within %1 days — list of %2</source>
        <translation>Garanties à échéance dans les %1 jours — liste du %2</translation>
    </message>
    <message>
        <source>Guarantees coming due</source>
        <comment>print job</comment>
        <extracomment>The printed list&apos;s name in the printer&apos;s queue.</extracomment>
        <translation>Garanties à échéance</translation>
    </message>
</context>
<context>
    <name>IdentityDialog</name>
    <message>
        <source>Workshop identity</source>
        <translation>Identité de l&apos;atelier</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Enregistrer</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>This information is printed on every certificate: no certificate is produced until your workshop&apos;s installer&apos;s name, name in Arabic, approval number and town are saved.</source>
        <extracomment>The French sentence, then on its own line the Arabic one, embedded right to left (U+202B ... U+202C) so that its final stop ends it on the left.</extracomment>
        <translation>Ces informations sont imprimées sur chaque certificat : aucun certificat n&apos;est produit tant que le nom de l&apos;installateur, le nom en arabe, le N° d&apos;agrément et la ville de votre atelier ne sont pas enregistrés.
‫هذه المعلومات تطبع على كل شهادة : لا تصدر أي شهادة قبل تسجيل اسم المركب وتسمية الورشة ورقم الإعتماد والمدينة.‬</translation>
    </message>
    <message>
        <source>e.g. %1</source>
        <translation>ex. %1</translation>
    </message>
</context>
<context>
    <name>ListExport</name>
    <message>
        <source>Export the list (Excel)</source>
        <translation>Exporter la liste (Excel)</translation>
    </message>
    <message>
        <source>Export the list (CSV)</source>
        <translation>Exporter la liste (CSV)</translation>
    </message>
    <message>
        <source>list</source>
        <extracomment>The proposed file name of the records list, before its date.</extracomment>
        <translation>liste</translation>
    </message>
    <message>
        <source>Excel workbook (*.xlsx)</source>
        <translation>Classeur Excel (*.xlsx)</translation>
    </message>
    <message>
        <source>Export the guarantees coming due (Excel)</source>
        <translation>Exporter les garanties à échéance (Excel)</translation>
    </message>
    <message>
        <source>Export the guarantees coming due (CSV)</source>
        <translation>Exporter les garanties à échéance (CSV)</translation>
    </message>
    <message>
        <source>guarantees</source>
        <extracomment>The proposed file name of the guarantees coming due, before its date.</extracomment>
        <translation>garanties</translation>
    </message>
    <message numerus="yes">
        <source>%n records written to %1</source>
        <translation>
            <numerusform>%n enregistrement écrit dans %1</numerusform>
            <numerusform>%n enregistrements écrits dans %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>MessageBoxes</name>
    <message>
        <source>Warning</source>
        <extracomment>Title of the program&apos;s own yes/no questions (the delete box keeps its own English title).</extracomment>
        <translation>Attention</translation>
    </message>
    <message>
        <source>&amp;Yes</source>
        <translation>&amp;Oui</translation>
    </message>
    <message>
        <source>&amp;No</source>
        <translation>&amp;Non</translation>
    </message>
</context>
<context>
    <name>PageSettingsDialog</name>
    <message>
        <source>Page Settings</source>
        <translation>Mise en page</translation>
    </message>
    <message>
        <source>Paper</source>
        <translation>Papier</translation>
    </message>
    <message>
        <source>A4, portrait (210 × 297 mm)</source>
        <translation>A4, portrait (210 × 297 mm)</translation>
    </message>
    <message>
        <source>Centimetres</source>
        <translation>Centimètres</translation>
    </message>
    <message>
        <source>Inches</source>
        <translation>Pouces</translation>
    </message>
    <message>
        <source>Units</source>
        <translation>Unités</translation>
    </message>
    <message>
        <source>Left margin</source>
        <translation>Marge de gauche</translation>
    </message>
    <message>
        <source>Top margin</source>
        <translation>Marge du haut</translation>
    </message>
    <message>
        <source>Right margin</source>
        <translation>Marge de droite</translation>
    </message>
    <message>
        <source>Bottom margin</source>
        <translation>Marge du bas</translation>
    </message>
</context>
<context>
    <name>PdfExport</name>
    <message>
        <source>Save As</source>
        <translation>Enregistrer sous</translation>
    </message>
    <message>
        <source>Written: %1</source>
        <translation>Fichier écrit : %1</translation>
    </message>
</context>
<context>
    <name>PdfExportDialog</name>
    <message>
        <source>Compressed</source>
        <translation>Compressé</translation>
    </message>
    <message>
        <source>Embedded fonts</source>
        <translation>Polices incorporées</translation>
    </message>
    <message>
        <source>Export</source>
        <translation>Exportation</translation>
    </message>
    <message>
        <source>Title</source>
        <translation>Titre</translation>
    </message>
    <message>
        <source>Author</source>
        <translation>Auteur</translation>
    </message>
    <message>
        <source>Subject</source>
        <translation>Sujet</translation>
    </message>
    <message>
        <source>Keywords</source>
        <translation>Mots-clés</translation>
    </message>
    <message>
        <source>Creator</source>
        <translation>Créateur</translation>
    </message>
    <message>
        <source>Producer</source>
        <translation>Producteur</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Informations</translation>
    </message>
    <message>
        <source>Owner password</source>
        <translation>Mot de passe du propriétaire</translation>
    </message>
    <message>
        <source>User password</source>
        <translation>Mot de passe de l&apos;utilisateur</translation>
    </message>
    <message>
        <source>Print the document</source>
        <translation>Imprimer le document</translation>
    </message>
    <message>
        <source>Modify the document</source>
        <translation>Modifier le document</translation>
    </message>
    <message>
        <source>Copy text and graphics</source>
        <translation>Copier le texte et les images</translation>
    </message>
    <message>
        <source>Add or modify text annotations</source>
        <translation>Ajouter ou modifier des annotations</translation>
    </message>
    <message>
        <source>Permissions</source>
        <translation>Autorisations</translation>
    </message>
    <message>
        <source>Security</source>
        <translation>Sécurité</translation>
    </message>
    <message>
        <source>Hide toolbar</source>
        <translation>Masquer la barre d&apos;outils</translation>
    </message>
    <message>
        <source>Hide menubar</source>
        <translation>Masquer la barre de menus</translation>
    </message>
    <message>
        <source>Hide window user interface</source>
        <translation>Masquer l&apos;interface de la fenêtre</translation>
    </message>
    <message>
        <source>Fit window</source>
        <translation>Ajuster la fenêtre</translation>
    </message>
    <message>
        <source>Center window</source>
        <translation>Centrer la fenêtre</translation>
    </message>
    <message>
        <source>Print scaling</source>
        <translation>Mise à l&apos;échelle à l&apos;impression</translation>
    </message>
    <message>
        <source>Viewer</source>
        <translation>Visionneuse</translation>
    </message>
</context>
<context>
    <name>PreviewDialogs</name>
    <message>
        <source>The file %1 already exists in %2. Do you want to replace it?</source>
        <translation>Le fichier « %1 » existe déjà dans %2. Voulez-vous le remplacer ?</translation>
    </message>
</context>
<context>
    <name>PreviewWindow</name>
    <message>
        <source>Producing page %1 of %2...</source>
        <translation>Production de la page %1 sur %2…</translation>
    </message>
    <message>
        <source>Not printed whole: %1</source>
        <translation>Ne s’imprime pas en entier : %1</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>Page %1 sur %2</translation>
    </message>
    <message>
        <source>Zoom %1 %</source>
        <translation>Zoom %1 %</translation>
    </message>
    <message>
        <source>&quot;%1&quot; not found</source>
        <translation>« %1 » introuvable</translation>
    </message>
    <message>
        <source>Match %1 of %2</source>
        <translation>Occurrence %1 sur %2</translation>
    </message>
    <message>
        <source>Save Prepared Report</source>
        <translation>Enregistrer le rapport préparé</translation>
    </message>
    <message>
        <source>Open Prepared Report</source>
        <translation>Ouvrir un rapport préparé</translation>
    </message>
    <message>
        <source>certificate</source>
        <translation>certificat</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Rechercher</translation>
    </message>
    <message>
        <source>%1 names no workshop (it was prepared before the workshop identity was saved): show the certificate again from its record.</source>
        <translation>%1 ne nomme aucun atelier (il a été préparé avant l&apos;enregistrement de l&apos;identité de l&apos;atelier) : affichez de nouveau le certificat depuis son enregistrement.</translation>
    </message>
</context>
<context>
    <name>RecordEditor</name>
    <message>
        <source>This record no longer exists: nothing was changed</source>
        <extracomment>French and Arabic on lines of their own, so that the box never breaks either in the middle.</extracomment>
        <translation>Cet enregistrement n&apos;existe plus : rien n&apos;a été modifié
هذا التسجيل لم يعد موجودا</translation>
    </message>
    <message>
        <source>Discard the unsaved changes?</source>
        <extracomment>French and Arabic on lines of their own.</extracomment>
        <translation>Abandonner les modifications non enregistrées ?
هل تريد التخلي عن التعديلات غير المحفوظة ؟</translation>
    </message>
    <message>
        <source>History</source>
        <translation>Historique</translation>
    </message>
    <message>
        <source>The values that each correction of this record replaced</source>
        <translation>Les valeurs remplacées par chaque correction de cet enregistrement</translation>
    </message>
</context>
<context>
    <name>RecordHistoryDialog</name>
    <message>
        <source>Changed on</source>
        <translation>Modifié le</translation>
    </message>
    <message>
        <source>Kind</source>
        <translation>Nature</translation>
    </message>
    <message>
        <source>No correction or deletion of this record was kept.</source>
        <translation>Aucune correction ni suppression de cet enregistrement n&apos;a été gardée.</translation>
    </message>
    <message>
        <source>History of number %1</source>
        <translation>Historique du N° %1</translation>
    </message>
    <message>
        <source>History unreadable: %1</source>
        <translation>Historique illisible : %1</translation>
    </message>
    <message>
        <source>Values replaced by each change, from the oldest to the newest:</source>
        <translation>Valeurs remplacées par chaque modification, de la plus ancienne à la plus récente :</translation>
    </message>
</context>
<context>
    <name>RecordsBrowser</name>
    <message>
        <source>Export the list (CSV)…</source>
        <translation>Exporter la liste (CSV)…</translation>
    </message>
    <message>
        <source>Export the list (Excel)…</source>
        <translation>Exporter la liste (Excel)…</translation>
    </message>
    <message>
        <source>Guarantees coming due…</source>
        <translation>Garanties à échéance…</translation>
    </message>
    <message>
        <source>The year at a glance…</source>
        <translation>L&apos;année en un coup d&apos;œil…</translation>
    </message>
</context>
<context>
    <name>YearChartDialog</name>
    <message>
        <source>The year at a glance</source>
        <translation>L&apos;année en un coup d&apos;œil / حصيلة السنة</translation>
    </message>
    <message>
        <source>Attestations per month (last 12 months)</source>
        <translation>Attestations par mois (12 derniers mois)</translation>
    </message>
    <message>
        <source>Attestations</source>
        <translation>Attestations</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Année</translation>
    </message>
    <message>
        <source>Total</source>
        <translation>Total</translation>
    </message>
    <message>
        <source>The chart cannot be drawn: the program&apos;s chart module cannot be loaded; reinstall the program (%1)</source>
        <translation>Le graphique ne peut pas être dessiné : le module graphique du programme ne peut pas être chargé ; réinstallez le programme (%1)</translation>
    </message>
</context>
</TS>
