<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>Tool</name>
    <message>
        <source>%1 is a symbolic link: the file written is %2</source>
        <translation>%1 est un lien symbolique : le fichier écrit est %2</translation>
    </message>
    <message>
        <source>[FILE]</source>
        <translation>[FICHIER]</translation>
    </message>
    <message>
        <source>create a new database with its table and search index (never over an existing file), or the tables on a server&apos;s empty database</source>
        <translation>crée une nouvelle base avec sa table et son index de recherche (jamais par-dessus un fichier existant), ou les tables sur la base vide d&apos;un serveur</translation>
    </message>
    <message>
        <source>build the search index of a database file made without it</source>
        <translation>construit l&apos;index de recherche d&apos;un fichier de base créé sans lui</translation>
    </message>
    <message>
        <source>bring a database made by an older program to the current structure (a file after a checked copy beside it)</source>
        <translation>met à la structure actuelle une base créée par un programme plus ancien (un fichier après une copie vérifiée posée à côté)</translation>
    </message>
    <message>
        <source>NUMBER FILE.pdf</source>
        <translation>NUMÉRO FICHIER.pdf</translation>
    </message>
    <message>
        <source>write the certificate of a number as a PDF file, without a window</source>
        <translation>écrit le certificat d&apos;un numéro dans un fichier PDF, sans fenêtre</translation>
    </message>
    <message>
        <source>[KEY=VALUE ...]</source>
        <translation>[CLÉ=VALEUR ...]</translation>
    </message>
    <message>
        <source>print the workshop identity, or set keys together (all or none)</source>
        <translation>affiche l&apos;identité de l&apos;atelier, ou modifie des clés ensemble (toutes ou aucune)</translation>
    </message>
    <message>
        <source>copy the database file and check the copy: today&apos;s copy in backups/ followed by the rotation, or into FILE</source>
        <translation>copie le fichier de la base et vérifie la copie : la copie du jour dans backups/ suivie de la rotation, ou dans FICHIER</translation>
    </message>
    <message>
        <source>check a database file or a backup (key, integrity, table, search index) and name its version</source>
        <translation>vérifie un fichier de base ou une sauvegarde (clé, intégrité, table, index de recherche) et donne sa version</translation>
    </message>
    <message>
        <source>BACKUP</source>
        <translation>SAUVEGARDE</translation>
    </message>
    <message>
        <source>write a checked backup&apos;s records into the database file, keeping the file as it was beside it</source>
        <translation>écrit les enregistrements d&apos;une sauvegarde vérifiée dans le fichier de la base, en gardant à côté le fichier tel qu&apos;il était</translation>
    </message>
    <message>
        <source>FILE.csv|FILE.xlsx [--from DD/MM/YYYY] [--to DD/MM/YYYY]</source>
        <translation>FICHIER.csv|FICHIER.xlsx [--from JJ/MM/AAAA] [--to JJ/MM/AAAA]</translation>
    </message>
    <message>
        <source>write the records, newest first, as a CSV file or an Excel workbook</source>
        <translation>écrit les enregistrements, du plus récent au plus ancien, dans un fichier CSV ou un classeur Excel</translation>
    </message>
    <message>
        <source>FILE.csv [--apply] [--allow-duplicates] [--allow-empty] [--strict] [--encoding NAME]</source>
        <translation>FICHIER.csv [--apply] [--allow-duplicates] [--allow-empty] [--strict] [--encoding NOM]</translation>
    </message>
    <message>
        <source>check a CSV file&apos;s records and, with --apply, add them all or none; list the values the certificate will not print whole (--strict refuses them)</source>
        <translation>vérifie les enregistrements d&apos;un fichier CSV et, avec --apply, les ajoute tous ou aucun ; signale les valeurs que le certificat n&apos;imprimera pas en entier (--strict les refuse)</translation>
    </message>
    <message>
        <source>SOURCE TARGET [--append]</source>
        <translation>SOURCE CIBLE [--append]</translation>
    </message>
    <message>
        <source>copy every record from one database to another, file or server, checked before it commits</source>
        <translation>copie tous les enregistrements d&apos;une base dans une autre, fichier ou serveur, et vérifie la copie avant de la valider</translation>
    </message>
    <message>
        <source>[--days N]</source>
        <translation>[--days N]</translation>
    </message>
    <message>
        <source>list the records whose guarantee ends from today to N days ahead (30 by default), soonest first</source>
        <translation>liste les enregistrements dont la garantie prend fin entre aujourd&apos;hui et dans N jours (30 par défaut), les plus proches d&apos;abord</translation>
    </message>
    <message>
        <source>NUMBER</source>
        <translation>NUMÉRO</translation>
    </message>
    <message>
        <source>print what each correction or deletion of the records with that certificate number replaced, oldest first</source>
        <translation>affiche ce que chaque correction ou suppression des enregistrements portant ce numéro de certificat a remplacé, de la plus ancienne à la plus récente</translation>
    </message>
    <message>
        <source>usage: %1 COMMAND [ARGUMENT ...] [--database FILE-OR-URL]

commands:
</source>
        <translation>utilisation : %1 COMMANDE [ARGUMENT ...] [--database FICHIER-OU-URL]

commandes :
</translation>
    </message>
    <message>
        <source>
every command takes --database FILE-OR-URL; without it: GPL_ATTEST_DATABASE, else
[Database] url= in the settings, else the program&apos;s file (gpl_database.mdb in the
working directory if it is there, else in the data folder). A postgresql:// URL or
key=value text is a server.
</source>
        <extracomment>Folded by hand to stay within 80 columns.</extracomment>
        <translation>
toute commande accepte --database FICHIER-OU-URL ; sans cette option :
GPL_ATTEST_DATABASE, sinon [Database] url= dans les réglages, sinon le fichier
du programme (gpl_database.mdb dans le dossier de travail s&apos;il s&apos;y trouve, sinon
dans le dossier des données). Une URL postgresql:// ou un texte clé=valeur
désigne un serveur.
</translation>
    </message>
    <message>
        <source>usage: </source>
        <extracomment>Before the command&apos;s first form; the other forms are indented to the same width.</extracomment>
        <translation>utilisation : </translation>
    </message>
    <message>
        <source>unknown command &quot;%1&quot;</source>
        <translation>commande inconnue « %1 »</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <extracomment>A file or database&apos;s name, then what went wrong with it.</extracomment>
        <translation>%1 : %2</translation>
    </message>
    <message>
        <source>(%1 --help lists every command)</source>
        <translation>(%1 --help liste toutes les commandes)</translation>
    </message>
    <message>
        <source>%1 works on a database file only, not on %2: the server&apos;s own tools (pg_dump, pg_restore) keep and check its copies; gpl-attest-db copy makes a file of it</source>
        <translation>%1 ne travaille que sur un fichier de base, pas sur %2 : les outils du serveur (pg_dump, pg_restore) gardent et vérifient ses copies ; gpl-attest-db copy en fait un fichier</translation>
    </message>
    <message>
        <source>no old copy removed: today (%1) is more than a year after the newest copy (%2); check the clock</source>
        <translation>aucune ancienne copie supprimée : aujourd&apos;hui (%1) tombe plus d&apos;un an après la copie la plus récente (%2) ; vérifiez l&apos;horloge</translation>
    </message>
    <message>
        <source>no old copy removed: today (%1) is before the copy of %2; check the clock</source>
        <translation>aucune ancienne copie supprimée : aujourd&apos;hui (%1) tombe avant la copie du %2 ; vérifiez l&apos;horloge</translation>
    </message>
    <message numerus="yes">
        <source>backed up %n records to %1 in %2 ms</source>
        <translation>
            <numerusform>%n enregistrement sauvegardé dans %1 en %2 ms</numerusform>
            <numerusform>%n enregistrements sauvegardés dans %1 en %2 ms</numerusform>
        </translation>
    </message>
    <message>
        <source>created %1</source>
        <translation>base créée : %1</translation>
    </message>
    <message>
        <source>index works on a database file only, not on %1: a server indexes its records from the start (its tables are made by gpl-attest-db init)</source>
        <translation>index ne travaille que sur un fichier de base, pas sur %1 : un serveur indexe ses enregistrements dès le départ (ses tables sont créées par gpl-attest-db init)</translation>
    </message>
    <message>
        <source>search index of %1 is current</source>
        <translation>l&apos;index de recherche de %1 est à jour</translation>
    </message>
    <message>
        <source>%1 is already at version %2</source>
        <translation>%1 est déjà en version %2</translation>
    </message>
    <message>
        <source>upgraded %1 from version %2 to %3</source>
        <translation>%1 mis à jour de la version %2 à la version %3</translation>
    </message>
    <message>
        <source>%1; the database as it was is kept as %2</source>
        <translation>%1 ; la base telle qu&apos;elle était est gardée sous %2</translation>
    </message>
    <message>
        <source>removed %1</source>
        <translation>copie supprimée : %1</translation>
    </message>
    <message>
        <source>cannot remove %1</source>
        <translation>impossible de supprimer %1</translation>
    </message>
    <message numerus="yes">
        <source>%1: ok, version %2, %n records, search index consistent (%3 ms)</source>
        <translation>
            <numerusform>%1 : correct, version %2, %n enregistrement, index de recherche cohérent (%3 ms)</numerusform>
            <numerusform>%1 : correct, version %2, %n enregistrements, index de recherche cohérent (%3 ms)</numerusform>
        </translation>
    </message>
    <message>
        <source>kept the previous database as %1</source>
        <translation>base précédente gardée sous %1</translation>
    </message>
    <message numerus="yes">
        <source>restored %n records from %1 in %2 ms</source>
        <translation>
            <numerusform>%n enregistrement restauré depuis %1 en %2 ms</numerusform>
            <numerusform>%n enregistrements restaurés depuis %1 en %2 ms</numerusform>
        </translation>
    </message>
    <message>
        <source>cannot copy %1 to %2: %3</source>
        <translation>impossible de copier %1 dans %2 : %3</translation>
    </message>
    <message numerus="yes">
        <source>copied %n records from %1 to %2 (checksum %3, ids renumbered) in %4 ms</source>
        <translation>
            <numerusform>%n enregistrement copié de %1 dans %2 (somme de contrôle %3, identifiants renumérotés) en %4 ms</numerusform>
            <numerusform>%n enregistrements copiés de %1 dans %2 (somme de contrôle %3, identifiants renumérotés) en %4 ms</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>copied %n history entries (corrections and deletions), each under its record&apos;s new id</source>
        <translation>
            <numerusform>%n entrée d’historique copiée (corrections et suppressions), chacune sous le nouvel identifiant de son enregistrement</numerusform>
            <numerusform>%n entrées d’historique copiées (corrections et suppressions), chacune sous le nouvel identifiant de son enregistrement</numerusform>
        </translation>
    </message>
    <message>
        <source>%1 keeps no history of corrections (an older structure): none copied</source>
        <translation>%1 ne garde pas d’historique des corrections (structure plus ancienne) : aucun copié</translation>
    </message>
    <message>
        <source>copied the workshop identity (%1)</source>
        <translation>identité de l’atelier copiée (%1)</translation>
    </message>
    <message>
        <source>%1 has no workshop identity: none copied</source>
        <translation>%1 n’a pas d’identité d’atelier : aucune copiée</translation>
    </message>
    <message>
        <source>%1 keeps its workshop identity, the same as the source&apos;s</source>
        <translation>%1 garde son identité d’atelier, la même que celle de la source</translation>
    </message>
    <message>
        <source>%1 keeps its own workshop identity; the source&apos;s differs and was not copied (%2)</source>
        <translation>%1 garde sa propre identité d’atelier ; celle de la source diffère et n’a pas été copiée (%2)</translation>
    </message>
    <message>
        <source>dates read day first (dd/mm/yyyy)</source>
        <translation>dates lues le jour en premier (jj/mm/aaaa)</translation>
    </message>
    <message numerus="yes">
        <source>skipped %n row(s) made only of separators</source>
        <translation>
            <numerusform>%n ligne faite seulement de séparateurs ignorée</numerusform>
            <numerusform>%n lignes faites seulement de séparateurs ignorées</numerusform>
        </translation>
    </message>
    <message>
        <source>the file lists the newest first</source>
        <translation>le fichier donne les plus récents en premier</translation>
    </message>
    <message>
        <source>the file lists the oldest first</source>
        <translation>le fichier donne les plus anciens en premier</translation>
    </message>
    <message>
        <source>the file is in no date order: numbered by date, equal dates in the file&apos;s order</source>
        <translation>le fichier ne suit pas l&apos;ordre des dates : numérotation par date, les dates égales dans l&apos;ordre du fichier</translation>
    </message>
    <message>
        <source>numbered in the order of the file&apos;s id column</source>
        <translation>numérotation dans l&apos;ordre de la colonne id du fichier</translation>
    </message>
    <message>
        <source>%1; the newest record is %2 (line %3)</source>
        <translation>%1 ; l&apos;enregistrement le plus récent est le %2 (ligne %3)</translation>
    </message>
    <message>
        <source>%1; the newest record will be %2 (line %3)</source>
        <translation>%1 ; l&apos;enregistrement le plus récent sera le %2 (ligne %3)</translation>
    </message>
    <message>
        <source>no record with the number %1</source>
        <translation>aucun enregistrement ne porte le numéro %1</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not KEY=VALUE; keys: %2</source>
        <translation>« %1 » n&apos;est pas de la forme CLÉ=VALEUR ; clés : %2</translation>
    </message>
    <message>
        <source>impossible date &quot;%1&quot; (expected DD/MM/YYYY)</source>
        <translation>date impossible « %1 » (attendu : JJ/MM/AAAA)</translation>
    </message>
    <message>
        <source>--from is after --to</source>
        <translation>--from est après --to</translation>
    </message>
    <message numerus="yes">
        <source>exported %n records to %1 in %2 ms</source>
        <translation>
            <numerusform>%n enregistrement exporté dans %1 en %2 ms</numerusform>
            <numerusform>%n enregistrements exportés dans %1 en %2 ms</numerusform>
        </translation>
    </message>
    <message>
        <source>refused: %1</source>
        <translation>refusé : %1</translation>
    </message>
    <message>
        <source>will not print whole: %1</source>
        <translation>ne s&apos;imprimera pas en entier : %1</translation>
    </message>
    <message>
        <source>%1 (%2) on page %3</source>
        <translation>%1 (%2) en page %3</translation>
    </message>
    <message>
        <source>warning: %1 will not print whole</source>
        <translation>avertissement : %1 ne s&apos;imprime pas en entier</translation>
    </message>
    <message>
        <source>duplicate: %1</source>
        <translation>en double : %1</translation>
    </message>
    <message numerus="yes">
        <source>imported %n records in %1 ms</source>
        <translation>
            <numerusform>%n enregistrement importé en %1 ms</numerusform>
            <numerusform>%n enregistrements importés en %1 ms</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>would import %n records (dry run; --apply imports them)</source>
        <translation>
            <numerusform>importerait %n enregistrement (essai à blanc ; --apply pour importer)</numerusform>
            <numerusform>importerait %n enregistrements (essai à blanc ; --apply pour importer)</numerusform>
        </translation>
    </message>
    <message>
        <source>--days takes a whole number of days from 0 to %1, not &quot;%2&quot;</source>
        <translation>--days attend un nombre entier de jours de 0 à %1, pas « %2 »</translation>
    </message>
    <message numerus="yes">
        <source>guarantees ending from %1 to %2: %n records</source>
        <translation>
            <numerusform>garanties prenant fin du %1 au %2 : %n enregistrement</numerusform>
            <numerusform>garanties prenant fin du %1 au %2 : %n enregistrements</numerusform>
        </translation>
    </message>
    <message>
        <source>created the tables on %1</source>
        <translation>tables créées sur %1</translation>
    </message>
</context>
</TS>
