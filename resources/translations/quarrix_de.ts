<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>FolderPicker</name>
    <message>
        <source>Select Directory</source>
        <translation>Ordner auswählen</translation>
    </message>
</context>
<context>
    <name>PassedOverNote</name>
    <message>
        <source>Passed over: %1</source>
        <translation>Übergangen: %1</translation>
    </message>
    <message>
        <source>1 hidden folder</source>
        <translation>1 versteckter Ordner</translation>
    </message>
    <message>
        <source>%1 hidden folders</source>
        <translation>%1 versteckte Ordner</translation>
    </message>
    <message>
        <source>1 skipped folder</source>
        <translation>1 ausgelassener Ordner</translation>
    </message>
    <message>
        <source>%1 skipped folders</source>
        <translation>%1 ausgelassene Ordner</translation>
    </message>
    <message>
        <source>1 link to a folder</source>
        <translation>1 Verknüpfung zu einem Ordner</translation>
    </message>
    <message>
        <source>%1 links to folders</source>
        <translation>%1 Verknüpfungen zu Ordnern</translation>
    </message>
    <message>
        <source>1 special file</source>
        <translation>1 Spezialdatei</translation>
    </message>
    <message>
        <source>%1 special files</source>
        <translation>%1 Spezialdateien</translation>
    </message>
    <message>
        <source>1 folder on another file system</source>
        <translation>1 Ordner auf einem anderen Dateisystem</translation>
    </message>
    <message>
        <source>%1 folders on other file systems</source>
        <translation>%1 Ordner auf anderen Dateisystemen</translation>
    </message>
    <message>
        <source>1 entry outside the size range</source>
        <translation>1 Eintrag außerhalb des Größenbereichs</translation>
    </message>
    <message>
        <source>%1 entries outside the size range</source>
        <translation>%1 Einträge außerhalb des Größenbereichs</translation>
    </message>
    <message>
        <source>1 unreadable entry</source>
        <translation>1 nicht lesbarer Eintrag</translation>
    </message>
    <message>
        <source>%1 unreadable entries</source>
        <translation>%1 nicht lesbare Einträge</translation>
    </message>
</context>
<context>
    <name>ResultPane</name>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>&amp;Open</source>
        <translation>Ö&amp;ffnen</translation>
    </message>
    <message>
        <source>Copy Full &amp;Path</source>
        <translation>Vollständigen &amp;Pfad kopieren</translation>
    </message>
    <message>
        <source>Copy Path and &amp;Line</source>
        <translation>Pfad und &amp;Zeile kopieren</translation>
    </message>
    <message>
        <source>Line %1</source>
        <translation>Zeile %1</translation>
    </message>
    <message>
        <source>Open Containing &amp;Folder</source>
        <translation>Enthaltenden &amp;Ordner öffnen</translation>
    </message>
    <message>
        <source>Result line</source>
        <translation>Ergebniszeile</translation>
    </message>
    <message>
        <source>Select &amp;All</source>
        <translation>&amp;Alles auswählen</translation>
    </message>
    <message>
        <source>The result pane is full</source>
        <translation>Die Ergebnisliste ist voll</translation>
    </message>
    <message>
        <source>The result pane of %1 is full</source>
        <translation>Die Ergebnisliste von %1 ist voll</translation>
    </message>
    <message>
        <source>Open at Li&amp;ne</source>
        <translation>An der Zeile öff&amp;nen</translation>
    </message>
</context>
<context>
    <name>SearchOptionsRow</name>
    <message>
        <source>&amp;More options</source>
        <translation>&amp;Weitere Optionen</translation>
    </message>
    <message>
        <source>More options</source>
        <translation>Weitere Optionen</translation>
    </message>
    <message>
        <source>Match case</source>
        <translation>Groß-/Kleinschreibung beachten</translation>
    </message>
    <message>
        <source>Pattern</source>
        <translation>Muster</translation>
    </message>
    <message>
        <source>The text is a regular expression</source>
        <translation>Der Text ist ein regulärer Ausdruck</translation>
    </message>
    <message>
        <source>Whole words</source>
        <translation>Ganze Wörter</translation>
    </message>
    <message>
        <source>Search hidden folders</source>
        <translation>Versteckte Ordner durchsuchen</translation>
    </message>
    <message>
        <source>Size from</source>
        <translation>Größe von</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>bytes</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>KB</source>
        <translation>KB</translation>
    </message>
    <message>
        <source>MB</source>
        <translation>MB</translation>
    </message>
    <message>
        <source>GB</source>
        <translation>GB</translation>
    </message>
    <message>
        <source>Skip folders</source>
        <translation>Ordner auslassen</translation>
    </message>
    <message>
        <source>Masks such as .git node_modules build, with blanks between</source>
        <translation>Masken wie .git node_modules build, durch Leerzeichen getrennt</translation>
    </message>
    <message>
        <source>Size unit</source>
        <translation>Größeneinheit</translation>
    </message>
    <message>
        <source>Invalid pattern: %1</source>
        <translation>Ungültiges Muster: %1</translation>
    </message>
    <message>
        <source>1 option on</source>
        <translation>1 Option aktiv</translation>
    </message>
    <message>
        <source>%1 options on</source>
        <translation>%1 Optionen aktiv</translation>
    </message>
    <message>
        <source>Smallest size</source>
        <translation>Mindestgröße</translation>
    </message>
    <message>
        <source>Largest size</source>
        <translation>Höchstgröße</translation>
    </message>
    <message>
        <source>Context lines</source>
        <translation>Kontextzeilen</translation>
    </message>
    <message>
        <source>Lines shown before and after each match</source>
        <translation>Zeilen, die vor und nach jedem Treffer gezeigt werden</translation>
    </message>
    <message>
        <source>Stay on this file system</source>
        <translation>Auf diesem Dateisystem bleiben</translation>
    </message>
    <message>
        <source>Folders on another file system, such as a USB stick or a network share, are not entered</source>
        <translation>Ordner auf einem anderen Dateisystem, etwa einem USB-Stick oder einer Netzwerkfreigabe, werden nicht betreten</translation>
    </message>
</context>
<context>
    <name>TAboutBox</name>
    <message>
        <source>About</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>Product Name</source>
        <translation>Produktname</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Copyright</source>
        <translation>Copyright</translation>
    </message>
    <message>
        <source>Comments</source>
        <translation>Kommentare</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>Quarrix v1.0 Build 7</source>
        <translation>Quarrix v1.0 Build 7</translation>
    </message>
    <message>
        <source>&amp;New</source>
        <translation>&amp;Neu</translation>
    </message>
    <message>
        <source>New|Create a new file</source>
        <translation>Neu|Eine neue Datei erstellen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>Exit|Exit application</source>
        <translation>Beenden|Die Anwendung beenden</translation>
    </message>
    <message>
        <source>Cu&amp;t</source>
        <translation>&amp;Ausschneiden</translation>
    </message>
    <message>
        <source>Cut|Cuts the selection and puts it on the Clipboard</source>
        <translation>Ausschneiden|Schneidet die Auswahl aus und legt sie in die Zwischenablage</translation>
    </message>
    <message>
        <source>&amp;Copy</source>
        <translation>&amp;Kopieren</translation>
    </message>
    <message>
        <source>Copy|Copies the selection and puts it on the Clipboard</source>
        <translation>Kopieren|Kopiert die Auswahl in die Zwischenablage</translation>
    </message>
    <message>
        <source>&amp;Paste</source>
        <translation>&amp;Einfügen</translation>
    </message>
    <message>
        <source>Paste|Inserts Clipboard contents</source>
        <translation>Einfügen|Fügt den Inhalt der Zwischenablage ein</translation>
    </message>
    <message>
        <source>&amp;Cascade</source>
        <translation>Ü&amp;berlappend</translation>
    </message>
    <message>
        <source>Cascade</source>
        <translation>Überlappend</translation>
    </message>
    <message>
        <source>Tile &amp;Horizontally</source>
        <translation>&amp;Untereinander</translation>
    </message>
    <message>
        <source>Tile Horizontally</source>
        <translation>Untereinander</translation>
    </message>
    <message>
        <source>Tile &amp;Vertically</source>
        <translation>&amp;Nebeneinander</translation>
    </message>
    <message>
        <source>Tile Vertically</source>
        <translation>Nebeneinander</translation>
    </message>
    <message>
        <source>&amp;Minimize All</source>
        <translation>Alle &amp;minimieren</translation>
    </message>
    <message>
        <source>Minimize All</source>
        <translation>Alle minimieren</translation>
    </message>
    <message>
        <source>&amp;Arrange All</source>
        <translation>Alle &amp;anordnen</translation>
    </message>
    <message>
        <source>Arrange All</source>
        <translation>Alle anordnen</translation>
    </message>
    <message>
        <source>&amp;About...</source>
        <translation>&amp;Info...</translation>
    </message>
    <message>
        <source>About|Displays program information, version number, and copyright</source>
        <translation>Info|Zeigt Programminformationen, Versionsnummer und Copyright an</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>File related commands</source>
        <translation>Befehle für Dateien</translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation>&amp;Bearbeiten</translation>
    </message>
    <message>
        <source>Edit commands</source>
        <translation>Befehle zum Bearbeiten</translation>
    </message>
    <message>
        <source>&amp;Window</source>
        <translation>&amp;Fenster</translation>
    </message>
    <message>
        <source>Window related commands</source>
        <translation>Befehle für Fenster</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Help topics</source>
        <translation>Hilfethemen</translation>
    </message>
    <message>
        <source>Search Window </source>
        <translation>Suchfenster </translation>
    </message>
    <message>
        <source>Main tool bar</source>
        <translation>Hauptwerkzeugleiste</translation>
    </message>
</context>
<context>
    <name>Tfrm_dax</name>
    <message>
        <source>Terminating search window, please wait for thread to clean up</source>
        <translation>Suchfenster wird geschlossen, bitte warten, bis der Thread aufgeräumt hat</translation>
    </message>
    <message>
        <source>&amp;Search</source>
        <translation>&amp;Suchen</translation>
    </message>
    <message>
        <source>Enter the file specification for the files to search</source>
        <translation>Dateiangabe der zu durchsuchenden Dateien eingeben</translation>
    </message>
    <message>
        <source>&amp;Dir..</source>
        <translation>&amp;Pfad..</translation>
    </message>
    <message>
        <source>Enter specific text to search for</source>
        <translation>Zu suchenden Text eingeben</translation>
    </message>
    <message>
        <source>Search SubDirectories</source>
        <translation>Mit Unterordnern</translation>
    </message>
    <message>
        <source>Use date/time search</source>
        <translation>Datum/Zeit verwenden</translation>
    </message>
    <message>
        <source>Start Date</source>
        <translation>Startdatum</translation>
    </message>
    <message>
        <source>End Date</source>
        <translation>Enddatum</translation>
    </message>
    <message>
        <source>Start Time</source>
        <translation>Startzeit</translation>
    </message>
    <message>
        <source>End Time</source>
        <translation>Endzeit</translation>
    </message>
    <message>
        <source>Stopping after this file. Press Esc again to stop at once.</source>
        <translation>Suche endet nach dieser Datei. Esc erneut drücken, um sofort anzuhalten.</translation>
    </message>
</context>
</TS>
