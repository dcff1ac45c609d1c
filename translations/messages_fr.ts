<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>PageRenderer</name>
    <message>
        <source>There is no page to print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The device does not take A4 pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output device could not be opened</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output device refused a new page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The output could not be completed</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PreparedDocument</name>
    <message>
        <source>Prepared report (*.%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A list is not kept as a prepared report: print it or export it to PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The prepared report could not be written: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This file is not a prepared report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>This prepared report was written by another version of the program</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The prepared report is damaged or incomplete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot open %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SafeFileWrite</name>
    <message>
        <source>Cannot create %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the disk may be full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot write %1: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WorkshopIdentity</name>
    <message>
        <source>unknown identity key &quot;%1&quot; (known: %2)</source>
        <translation>clé d’identité inconnue « %1 » (connues : %2)</translation>
    </message>
    <message>
        <source>the value of %1 has %2 characters; at most %3 are kept</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
