<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>AboutPanel</name>
    <message>
        <source>About Tonrix</source>
        <translation>Über Tonrix</translation>
    </message>
    <message>
        <source>Tonrix</source>
        <translation>Tonrix</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AppController</name>
    <message>
        <source>Choose an &quot;iTunes Music Library.xml&quot; file or a folder of music.</source>
        <translation>Wählen Sie eine Datei „iTunes Music Library.xml“ oder einen Musikordner.</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Please locate your "iTunes Music Library.xml" file.</source>
        <translation>Bitte suchen Sie Ihre Datei „iTunes Music Library.xml“.</translation>
    </message>
    <message>
        <source>Tonrix was unable to locate the "iTunes Music Library.xml" file.
Tonrix needs this file to collect information needed to run a quiz.</source>
        <translation>Tonrix konnte die Datei „iTunes Music Library.xml“ nicht finden.
Tonrix braucht diese Datei, um die Angaben für ein Quiz zu sammeln.</translation>
    </message>
    <message>
        <source>iTunes music library not found</source>
        <translation>iTunes-Mediathek nicht gefunden</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>iTunes music library could not be read</source>
        <translation>iTunes-Mediathek konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Tonrix was unable to read the "iTunes Music Library.xml" file.
Tonrix needs this file to collect information about your iTunes music which is needed to run the quiz.</source>
        <translation>Tonrix konnte die Datei „iTunes Music Library.xml“ nicht lesen.
Tonrix braucht diese Datei, um die Angaben über Ihre iTunes-Musik zu sammeln, die für das Quiz nötig sind.</translation>
    </message>
    <message>
        <source>%@ (empty)</source>
        <translation>%@ (leer)</translation>
    </message>
    <message>
        <source>%@ (1 song)</source>
        <translation>%@ (1 Song)</translation>
    </message>
    <message>
        <source>%@ (%d songs)</source>
        <translation>%@ (%d Songs)</translation>
    </message>
    <message>
        <source>No sound output could be opened.</source>
        <translation>Es konnte keine Tonausgabe geöffnet werden.</translation>
    </message>
    <message>
        <source>The sound system said: %1</source>
        <translation>Das Tonsystem meldete: %1</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Resume</source>
        <translation>Fortsetzen</translation>
    </message>
    <message>
        <source>Paused</source>
        <translation>Pausiert</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Album</source>
        <translation>Album</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Year</source>
        <translation>Jahr</translation>
    </message>
    <message>
        <source>Composer</source>
        <translation>Komponist</translation>
    </message>
    <message>
        <source>What is the title of this song?</source>
        <translation>Wie heißt dieser Song?</translation>
    </message>
    <message>
        <source>Name the album on which this song appears</source>
        <translation>Nennen Sie das Album, auf dem dieser Song erschienen ist</translation>
    </message>
    <message>
        <source>Name the artist or group that performs this song</source>
        <translation>Nennen Sie den Interpreten oder die Gruppe dieses Songs</translation>
    </message>
    <message>
        <source>What year was this song, by %@, released on the album %@</source>
        <translation>In welchem Jahr erschien dieser Song von %@ auf dem Album %@</translation>
    </message>
    <message>
        <source>Name the composer of this song</source>
        <translation>Nennen Sie den Komponisten dieses Songs</translation>
    </message>
    <message>
        <source>Looking for your music…</source>
        <translation>Ihre Musik wird gesucht…</translation>
    </message>
    <message>
        <source>Could not find any music.</source>
        <translation>Es wurde keine Musik gefunden.</translation>
    </message>
    <message>
        <source>Tonrix was unable to locate any music to play. Please verify that your iTunes music library is accessible.</source>
        <translation>Tonrix konnte keine Musik zum Abspielen finden. Bitte prüfen Sie, ob Ihre iTunes-Mediathek erreichbar ist.</translation>
    </message>
</context>
<context>
    <name>GameSelector</name>
    <message>
        <source>Correct answer</source>
        <translation>Richtige Antwort</translation>
    </message>
    <message>
        <source>Wrong answer</source>
        <translation>Falsche Antwort</translation>
    </message>
    <message>
        <source>Answers</source>
        <translation>Antworten</translation>
    </message>
</context>
<context>
    <name>HallOfFamePanel</name>
    <message>
        <source>Hall of Fame</source>
        <translation>Bestenliste</translation>
    </message>
    <message>
        <source>Congratulations!</source>
        <translation>Herzlichen Glückwunsch!</translation>
    </message>
    <message>
        <source>Your score has made it into the Hall of Fame. Please enter your name:</source>
        <translation>Ihre Punktzahl hat es in die Bestenliste geschafft. Bitte geben Sie Ihren Namen ein:</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>InfoPlist</name>
    <message>
        <source>Tonrix</source>
        <translation>Tonrix</translation>
    </message>
    <message>
        <source>Copyright © 2026 The Tonrix developers</source>
        <translation>Copyright © 2026 Die Tonrix-Entwickler</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Tonrix</source>
        <translation>Tonrix</translation>
    </message>
    <message>
        <source>Time for the answer</source>
        <translation>Zeit für die Antwort</translation>
    </message>
    <message>
        <source>Choose your quiz</source>
        <translation>Wählen Sie Ihr Quiz</translation>
    </message>
    <message>
        <source>Playlist:</source>
        <translation>Wiedergabeliste:</translation>
    </message>
    <message>
        <source>Number of questions:</source>
        <translation>Anzahl der Fragen:</translation>
    </message>
    <message>
        <source>Even out loudness</source>
        <translation>Lautstärke angleichen</translation>
    </message>
    <message>
        <source>Plays every sample equally loud</source>
        <translation>Spielt jede Hörprobe gleich laut</translation>
    </message>
    <message>
        <source>5</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>10</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>15</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>20</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>25</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>30</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>40</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>50</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>Hall of Fame</source>
        <translation>Bestenliste</translation>
    </message>
    <message>
        <source>Start Quiz</source>
        <translation>Quiz starten</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Remaining:</source>
        <translation>Verbleibend:</translation>
    </message>
    <message>
        <source>Correct:</source>
        <translation>Richtig:</translation>
    </message>
    <message>
        <source>Incorrect:</source>
        <translation>Falsch:</translation>
    </message>
    <message>
        <source>Unanswered:</source>
        <translation>Unbeantwortet:</translation>
    </message>
    <message>
        <source>Score:</source>
        <translation>Punkte:</translation>
    </message>
    <message>
        <source>Last song played</source>
        <translation>Zuletzt gespielter Song</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>End Game</source>
        <translation>Spiel beenden</translation>
    </message>
    <message>
        <source>1.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>2.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>3.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>4.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>5.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>6.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>7.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>8.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>9.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>10.</source>
        <translation type="unfinished" />
    </message>
    <message>
        <source>New Game</source>
        <translation>Neues Spiel</translation>
    </message>
    <message>
        <source>&amp;Game</source>
        <translation>&amp;Spiel</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>Quit Tonrix</source>
        <translation>Tonrix beenden</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
    <message>
        <source>Tonrix Help</source>
        <translation>Tonrix-Hilfe</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>About Tonrix</source>
        <translation>Über Tonrix</translation>
    </message>
</context>
<context>
    <name>LibrarySourceSheet</name>
    <message>
        <source>Play My Music Folder</source>
        <translation>Meinen Musikordner spielen</translation>
    </message>
    <message>
        <source>Choose a Library File or Music Folder…</source>
        <translation>Mediathek-Datei oder Musikordner wählen …</translation>
    </message>
    <message>
        <source>Play the Demo Library</source>
        <translation>Die Demo-Mediathek spielen</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>%1 (no songs found)</source>
        <translation>%1 (keine Songs gefunden)</translation>
    </message>
    <message>
        <source>%1 (1 song)</source>
        <translation>%1 (1 Song)</translation>
    </message>
    <message>
        <source>%1 (%2 songs)</source>
        <translation>%1 (%2 Songs)</translation>
    </message>
</context>
<context>
    <name>MusicLibraryLoader</name>
    <message>
        <source>This library could not be read</source>
        <translation>Diese Mediathek konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
    <message>
        <source>Choose an "iTunes Music Library.xml" file or a folder of music.</source>
        <translation>Wählen Sie eine Datei „iTunes Music Library.xml“ oder einen Musikordner.</translation>
    </message>
    <message>
        <source>iTunes music library could not be read</source>
        <translation>iTunes-Mediathek konnte nicht gelesen werden</translation>
    </message>
    <message>
        <source>Tonrix was unable to read the "iTunes Music Library.xml" file.
Tonrix needs this file to collect information about your iTunes music which is needed to run the quiz.</source>
        <translation>Tonrix konnte die Datei „iTunes Music Library.xml“ nicht lesen.
Tonrix braucht diese Datei, um die Angaben über Ihre iTunes-Musik zu sammeln, die für das Quiz nötig sind.</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Beenden</translation>
    </message>
    <message>
        <source>Tonrix was unable to locate the "iTunes Music Library.xml" file.
Tonrix needs this file to collect information needed to run a quiz.</source>
        <translation>Tonrix konnte die Datei „iTunes Music Library.xml“ nicht finden.
Tonrix braucht diese Datei, um die Angaben für ein Quiz zu sammeln.</translation>
    </message>
    <message>
        <source>iTunes music library not found</source>
        <translation>iTunes-Mediathek nicht gefunden</translation>
    </message>
</context>
<context>
    <name>LibrarySource</name>
    <message>
        <source>Writing the library…</source>
        <translation>Die Mediathek wird geschrieben …</translation>
    </message>
    <message>
        <source>Looking for songs…</source>
        <translation>Suche nach Songs …</translation>
    </message>
    <message>
        <source>Making the demo music…</source>
        <translation>Die Demo-Musik wird erstellt …</translation>
    </message>
    <message>
        <source>Making the demo music: %1 of %2 songs…</source>
        <translation>Die Demo-Musik wird erstellt: %1 von %2 Songs …</translation>
    </message>
    <message>
        <source>Reading %1 of %2 songs…</source>
        <translation>%1 von %2 Songs gelesen …</translation>
    </message>
    <message>
        <source>The music folder %1 could not be read: %2</source>
        <translation>Der Musikordner %1 konnte nicht gelesen werden: %2</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Stopping…</source>
        <translation>Wird abgebrochen …</translation>
    </message>
</context>
<context>
    <name>PlaylistStatusLine</name>
    <message>
        <source>Locate Music Folder…</source>
        <translation>Musikordner suchen …</translation>
    </message>
    <message>
        <source>Where does the music of this library lie now?</source>
        <translation>Wo liegt die Musik dieser Mediathek jetzt?</translation>
    </message>
    <message>
        <source>Choose</source>
        <translation>Auswählen</translation>
    </message>
</context>
<context>
    <name>PlaylistChooser</name>
    <message>
        <source>%@ (empty)</source>
        <translation>%@ (leer)</translation>
    </message>
    <message>
        <source>%@ (1 song)</source>
        <translation>%@ (1 Song)</translation>
    </message>
    <message>
        <source>%@ (%d songs)</source>
        <translation>%@ (%d Songs)</translation>
    </message>
</context>
<context>
    <name>PlaylistStatus</name>
    <message>
        <source>No playlist is chosen.</source>
        <translation>Keine Wiedergabeliste gewählt.</translation>
    </message>
    <message>
        <source>Too few songs: a quiz needs a playlist of at least %1.</source>
        <translation>Zu wenige Songs: Ein Quiz braucht eine Wiedergabeliste mit mindestens %1.</translation>
    </message>
    <message>
        <source>Too few different titles, albums and artists to ask about: each needs at least %1.</source>
        <translation>Zu wenige verschiedene Titel, Alben und Interpreten zum Fragen: Jede Art braucht mindestens %1.</translation>
    </message>
    <message>
        <source>Looking for the songs' files…</source>
        <translation>Die Dateien der Songs werden gesucht …</translation>
    </message>
    <message>
        <source> The library expects them in %1.</source>
        <translation> Die Mediathek erwartet sie in %1.</translation>
    </message>
    <message>
        <source>None of the songs can be played: their files are missing.</source>
        <translation>Keiner der Songs kann gespielt werden: Ihre Dateien fehlen.</translation>
    </message>
    <message>
        <source>None of the songs can be played: they are too short for a sample.</source>
        <translation>Keiner der Songs kann gespielt werden: Sie sind für eine Hörprobe zu kurz.</translation>
    </message>
    <message>
        <source>None of the songs can be played: they have no files.</source>
        <translation>Keiner der Songs kann gespielt werden: Sie haben keine Dateien.</translation>
    </message>
    <message>
        <source>The song can be played.</source>
        <translation>Der Song kann gespielt werden.</translation>
    </message>
    <message>
        <source>All %1 songs can be played.</source>
        <translation>Alle %1 Songs können gespielt werden.</translation>
    </message>
    <message>
        <source>%1 of %2 songs can be played.</source>
        <translation>%1 von %2 Songs können gespielt werden.</translation>
    </message>
    <message>
        <source>%1 files are missing.</source>
        <translation>%1 Dateien fehlen.</translation>
    </message>
    <message>
        <source>%1 are too short for a sample.</source>
        <translation>%1 sind für eine Hörprobe zu kurz.</translation>
    </message>
    <message>
        <source>Still looking…</source>
        <translation>Die Suche läuft noch …</translation>
    </message>
</context>
<context>
    <name>AlreadyRunningAlert</name>
    <message>
        <source>Only one game can run at a time: two games would overwrite each other's hall of fame. The running game (process %1) holds the lock file %2 but does not answer: switch to it, or end it and start Tonrix again.</source>
        <translation>Es kann nur ein Spiel zugleich laufen: Zwei Spiele würden gegenseitig ihre Bestenliste überschreiben. Das laufende Spiel (Prozess %1) hält die Sperrdatei %2, antwortet aber nicht: Wechseln Sie zu ihm oder beenden Sie es und starten Sie Tonrix neu.</translation>
    </message>
    <message>
        <source>Only one game can run at a time: two games would overwrite each other's hall of fame. The lock file %1 names no running game but could not be replaced: remove it and start Tonrix again.</source>
        <translation>Es kann nur ein Spiel zugleich laufen: Zwei Spiele würden gegenseitig ihre Bestenliste überschreiben. Die Sperrdatei %1 nennt kein laufendes Spiel, konnte aber nicht ersetzt werden: Entfernen Sie sie und starten Sie Tonrix neu.</translation>
    </message>
    <message>
        <source>Tonrix is already running.</source>
        <translation>Tonrix läuft bereits.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>PreferencesFailureAlert</name>
    <message>
        <source>Your preferences could not be saved.</source>
        <translation>Ihre Einstellungen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Tonrix could not save its preferences in the folder %1 (%2).

You can go on playing, but new hall-of-fame entries and changed settings will be lost when Tonrix quits unless the folder takes them again before then.</source>
        <translation>Tonrix konnte seine Einstellungen nicht im Ordner %1 speichern (%2).

Sie können weiterspielen, aber neue Einträge in der Bestenliste und geänderte Einstellungen gehen beim Beenden von Tonrix verloren, wenn der Ordner sie bis dahin nicht wieder aufnimmt.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>QuizRecap</name>
    <message>
        <source>Track</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>Your answer</source>
        <translation>Ihre Antwort</translation>
    </message>
    <message>
        <source>Right answer</source>
        <translation>Richtige Antwort</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>Your score: %1 — %2 right, %3 wrong, %4 unanswered</source>
        <translation>Ihre Punktzahl: %1 – %2 richtig, %3 falsch, %4 unbeantwortet</translation>
    </message>
    <message>
        <source>%1 by %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>(no answer)</source>
        <translation>(keine Antwort)</translation>
    </message>
</context>
<context>
    <name>SoundLossAlert</name>
    <message>
        <source>Tonrix goes on without sound. Check that a sound device is connected and not in use by another program: the sound comes back by itself with the next song once the device works again.</source>
        <translation>Tonrix spielt ohne Ton weiter. Prüfen Sie, ob ein Audiogerät angeschlossen ist und von keinem anderen Programm benutzt wird: Der Ton kommt mit dem nächsten Song von selbst zurück, sobald das Gerät wieder funktioniert.</translation>
    </message>
    <message>
        <source>The sound system said: %1</source>
        <translation>Das Tonsystem meldete: %1</translation>
    </message>
    <message>
        <source>No sound output could be opened.</source>
        <translation>Es konnte keine Tonausgabe geöffnet werden.</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Tonrix will run the quiz without sound. Check that a sound device is connected and not in use by another program, then start Tonrix again.</source>
        <translation>Tonrix spielt das Quiz ohne Ton. Prüfen Sie, ob ein Audiogerät angeschlossen ist und von keinem anderen Programm benutzt wird, und starten Sie Tonrix dann neu.</translation>
    </message>
</context>
<context>
    <name>AboutBox</name>
    <message>
        <source>%@ (%@)</source>
        <translation>%@ (%@)</translation>
    </message>
</context>
<context>
    <name>HallOfFameScreens</name>
    <message>
        <source>%@ questions from playlist %@</source>
        <translation>%@ Fragen aus der Wiedergabeliste %@</translation>
    </message>
    <message>
        <source>%@ questions</source>
        <translation>%@ Fragen</translation>
    </message>
    <message>
        <source>%1st</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1nd</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1rd</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>%1th</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>1 point — %1 place</source>
        <translation>1 Punkt – %1 Platz</translation>
    </message>
    <message>
        <source>%1 points — %2 place</source>
        <translation>%1 Punkte – %2 Platz</translation>
    </message>
</context>
<context>
    <name>MusicLibrary</name>
    <message>
        <source>Reading iTunes Music Library</source>
        <translation>iTunes-Mediathek wird gelesen</translation>
    </message>
</context>
<context>
    <name>GameMenu</name>
    <message>
        <source>Choose Library…</source>
        <translation>Mediathek wählen …</translation>
    </message>
</context>
<context>
    <name>QuestionMix</name>
    <message>
        <source>Classic mix</source>
        <translation>Klassische Mischung</translation>
    </message>
    <message>
        <source>Every kind</source>
        <translation>Alle Arten</translation>
    </message>
    <message>
        <source>Titles</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Albums</source>
        <translation>Alben</translation>
    </message>
    <message>
        <source>Artists</source>
        <translation>Interpreten</translation>
    </message>
    <message>
        <source>Years</source>
        <translation>Jahre</translation>
    </message>
    <message>
        <source>Composers</source>
        <translation>Komponisten</translation>
    </message>
</context>
<context>
    <name>PlaylistStatus</name>
    <message>
        <source>Too few different titles to ask about: they need at least %1.</source>
        <translation>Zu wenige verschiedene Titel zum Fragen: Es braucht mindestens %1.</translation>
    </message>
    <message>
        <source>Too few different albums to ask about: they need at least %1.</source>
        <translation>Zu wenige verschiedene Alben zum Fragen: Es braucht mindestens %1.</translation>
    </message>
    <message>
        <source>Too few different artists to ask about: they need at least %1.</source>
        <translation>Zu wenige verschiedene Interpreten zum Fragen: Es braucht mindestens %1.</translation>
    </message>
    <message>
        <source>Too few different years to ask about: they need at least %1.</source>
        <translation>Zu wenige verschiedene Jahre zum Fragen: Es braucht mindestens %1.</translation>
    </message>
    <message>
        <source>Too few different composers to ask about: they need at least %1.</source>
        <translation>Zu wenige verschiedene Komponisten zum Fragen: Es braucht mindestens %1.</translation>
    </message>
    <message>
        <source>None of the songs can be played: none has what the chosen questions ask about.</source>
        <translation>Keiner der Songs kann gespielt werden: Keiner hat, wonach die gewählten Fragen fragen.</translation>
    </message>
    <message>
        <source>%1 have no file.</source>
        <translation>%1 haben keine Datei.</translation>
    </message>
    <message>
        <source>%1 lack what the chosen questions ask about.</source>
        <translation>%1 fehlt, wonach die gewählten Fragen fragen.</translation>
    </message>
    <message>
        <source>Only title questions: fewer than %1 different albums.</source>
        <translation>Nur Fragen nach dem Titel: weniger als %1 verschiedene Alben.</translation>
    </message>
    <message>
        <source>Choose “Every kind” to be asked about its %1 artists too.</source>
        <translation>Wählen Sie „Alle Arten“, um auch nach den %1 Interpreten gefragt zu werden.</translation>
    </message>
    <message>
        <source>Choose “Every kind” to be asked about its %1 composers too.</source>
        <translation>Wählen Sie „Alle Arten“, um auch nach den %1 Komponisten gefragt zu werden.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Questions:</source>
        <translation>Fragen:</translation>
    </message>
    <message>
        <source>Which kinds of question the quiz asks</source>
        <translation>Welche Arten von Fragen das Quiz stellt</translation>
    </message>
</context>
<context>
    <name>PlaylistChooser</name>
    <message>
        <source>Genres</source>
        <translation>Genres</translation>
    </message>
    <message>
        <source>Decades</source>
        <translation>Jahrzehnte</translation>
    </message>
    <message>
        <source>Folders</source>
        <translation>Ordner</translation>
    </message>
</context>
<context>
    <name>PlaylistStatusLine</name>
    <message>
        <source>The music was found in %1.</source>
        <translation>Die Musik wurde in %1 gefunden.</translation>
    </message>
</context>
<context>
    <name>ScoreChart</name>
    <message>
        <source>Score over time</source>
        <translation>Punkte im Lauf der Zeit</translation>
    </message>
    <message>
        <source>Quiz %1, %2: %3 points</source>
        <translation>Quiz %1, %2: %3 Punkte</translation>
    </message>
    <message>
        <source>Quiz</source>
        <translation>Quiz</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>From %1 to %2 points; the last quiz: %3 points.</source>
        <translation>Von %1 bis %2 Punkten; das letzte Quiz: %3 Punkte.</translation>
    </message>
    <message>
        <source>No quiz played to the end yet.</source>
        <translation>Noch kein Quiz zu Ende gespielt.</translation>
    </message>
</context>
<context>
    <name>StatisticsPage</name>
    <message>
        <source>Song</source>
        <translation>Song</translation>
    </message>
    <message>
        <source>Artist</source>
        <translation>Interpret</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Richtig</translation>
    </message>
    <message>
        <source>Other</source>
        <translation>Andere</translation>
    </message>
    <message>
        <source>Show:</source>
        <translation>Anzeigen:</translation>
    </message>
    <message>
        <source>Export Statistics…</source>
        <translation>Statistik exportieren …</translation>
    </message>
    <message>
        <source>Overview</source>
        <translation>Übersicht</translation>
    </message>
    <message>
        <source>Quizzes played:</source>
        <translation>Gespielte Quiz:</translation>
    </message>
    <message>
        <source>Best score:</source>
        <translation>Beste Punktzahl:</translation>
    </message>
    <message>
        <source>Average score:</source>
        <translation>Durchschnittliche Punktzahl:</translation>
    </message>
    <message>
        <source>Average answer time:</source>
        <translation>Durchschnittliche Antwortzeit:</translation>
    </message>
    <message>
        <source>Longest run of right answers:</source>
        <translation>Längste Folge richtiger Antworten:</translation>
    </message>
    <message>
        <source>Right answers by kind of question</source>
        <translation>Richtige Antworten nach Art der Frage</translation>
    </message>
    <message>
        <source>Score over time</source>
        <translation>Punkte im Lauf der Zeit</translation>
    </message>
    <message>
        <source>Songs asked at least three times appear here.</source>
        <translation>Hier erscheinen Songs, nach denen mindestens dreimal gefragt wurde.</translation>
    </message>
    <message>
        <source>Songs you always miss</source>
        <translation>Songs, die Sie immer verfehlen</translation>
    </message>
    <message>
        <source>Songs you know best</source>
        <translation>Songs, die Sie am besten kennen</translation>
    </message>
    <message>
        <source>Players</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Quizzes</source>
        <translation>Quiz</translation>
    </message>
    <message>
        <source>Best score</source>
        <translation>Beste Punktzahl</translation>
    </message>
    <message>
        <source>Average score</source>
        <translation>Durchschnitt</translation>
    </message>
    <message>
        <source>Right answers</source>
        <translation>Richtige Antworten</translation>
    </message>
    <message>
        <source>%1 s</source>
        <translation>%1 s</translation>
    </message>
    <message>
        <source>%1 % (%2 of %3)</source>
        <translation>%1 % (%2 von %3)</translation>
    </message>
    <message>
        <source>Reading your statistics…</source>
        <translation>Ihre Statistik wird gelesen …</translation>
    </message>
    <message>
        <source>Your statistics could not be read (%1).</source>
        <translation>Ihre Statistik konnte nicht gelesen werden (%1).</translation>
    </message>
    <message>
        <source>Play a quiz to see your statistics here.</source>
        <translation>Spielen Sie ein Quiz, um hier Ihre Statistik zu sehen.</translation>
    </message>
    <message>
        <source>All quizzes</source>
        <translation>Alle Quiz</translation>
    </message>
    <message>
        <source>(no playlist)</source>
        <translation>(keine Wiedergabeliste)</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1 (%2 ended early)</source>
        <translation>%1 (%2 vorzeitig beendet)</translation>
    </message>
    <message>
        <source>none yet</source>
        <translation>noch keine</translation>
    </message>
    <message>
        <source>%1:</source>
        <translation>%1:</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>No quiz played to the end yet.</source>
        <translation>Noch kein Quiz zu Ende gespielt.</translation>
    </message>
</context>
<context>
    <name>GameStatistics</name>
    <message>
        <source>Your statistics could not be saved.</source>
        <translation>Ihre Statistik konnte nicht gespeichert werden.</translation>
    </message>
    <message>
        <source>Your statistics file was damaged.</source>
        <translation>Ihre Statistikdatei war beschädigt.</translation>
    </message>
    <message>
        <source>Tonrix could not save the statistics of your quiz in %1 (%2).

You can go on playing; Tonrix keeps the quizzes and tries again after the next one.</source>
        <translation>Tonrix konnte die Statistik Ihres Quiz nicht in %1 speichern (%2).

Sie können weiterspielen; Tonrix behält die Quiz und versucht es nach dem nächsten erneut.</translation>
    </message>
    <message>
        <source>Tonrix could not read its statistics file. It was set aside as %1 and a new one begun; your quizzes are saved in the new one from now on.</source>
        <translation>Tonrix konnte seine Statistikdatei nicht lesen. Sie wurde als %1 beiseitegelegt und eine neue begonnen; Ihre Quiz werden von nun an in der neuen gespeichert.</translation>
    </message>
    <message>
        <source>Statistics…</source>
        <translation>Statistik …</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistik</translation>
    </message>
    <message>
        <source>Export Statistics</source>
        <translation>Statistik exportieren</translation>
    </message>
    <message>
        <source>Tonrix Statistics.csv</source>
        <translation>Tonrix-Statistik.csv</translation>
    </message>
    <message>
        <source>Your statistics could not be exported.</source>
        <translation>Ihre Statistik konnte nicht exportiert werden.</translation>
    </message>
    <message>
        <source>Tonrix could not write %1 (%2).</source>
        <translation>Tonrix konnte %1 nicht schreiben (%2).</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>AppController</name>
    <message>
        <source>Tonrix is already running.</source>
        <translation>Tonrix läuft bereits.</translation>
    </message>
    <message>
        <source>Only one game can run at a time: two games would overwrite each other's hall of fame. Switch to the running game.</source>
        <translation>Es kann nur ein Spiel zugleich laufen: Zwei Spiele würden gegenseitig ihre Bestenliste überschreiben. Wechseln Sie zum laufenden Spiel.</translation>
    </message>
</context>
<context>
    <name>PartyGame</name>
    <message>
        <source>New Party Game…</source>
        <translation>Neues Partyspiel …</translation>
    </message>
    <message>
        <source>%1’s buzzer was lost.</source>
        <translation>Der Buzzer von %1 ging verloren.</translation>
    </message>
    <message>
        <source>The buzzers of %1 were lost.</source>
        <translation>Die Buzzer von %1 gingen verloren.</translation>
    </message>
    <message>
        <source>, </source>
        <translation>, </translation>
    </message>
    <message>
        <source>The gamepad (%1) was unplugged or its battery is empty. Plug it in again and the game goes on by itself; or go on without it, and %2 cannot buzz for the rest of this party.</source>
        <translation>Das Gamepad (%1) wurde abgezogen, oder sein Akku ist leer. Stecken Sie es wieder ein, dann geht das Spiel von selbst weiter; oder spielen Sie ohne es weiter, dann kann %2 für den Rest dieser Party nicht mehr buzzern.</translation>
    </message>
    <message>
        <source>Go On Without It</source>
        <translation>Ohne ihn weiterspielen</translation>
    </message>
</context>
<context>
    <name>PartyLobby</name>
    <message>
        <source>Party Game</source>
        <translation>Partyspiel</translation>
    </message>
    <message>
        <source>Two to four players or teams at one screen. Each one binds a buzzer: a key far from the others, or a button of a gamepad.</source>
        <translation>Zwei bis vier Spieler oder Teams an einem Bildschirm. Jeder legt einen Buzzer fest: eine Taste weit weg von den anderen oder einen Knopf eines Gamepads.</translation>
    </message>
    <message>
        <source>Playlist:</source>
        <translation>Playlist:</translation>
    </message>
    <message>
        <source>Number of questions:</source>
        <translation>Anzahl der Fragen:</translation>
    </message>
    <message>
        <source>Add Player</source>
        <translation>Spieler hinzufügen</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Start Party</source>
        <translation>Party starten</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Entfernen</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Spieler %1</translation>
    </message>
    <message>
        <source>Colour of %1: %2</source>
        <translation>Farbe von %1: %2</translation>
    </message>
    <message>
        <source>Another colour</source>
        <translation>Eine andere Farbe</translation>
    </message>
    <message>
        <source>Name of player %1</source>
        <translation>Name von Spieler %1</translation>
    </message>
    <message>
        <source>Press your buzzer…</source>
        <translation>Drücken Sie Ihren Buzzer …</translation>
    </message>
    <message>
        <source>Choose a buzzer</source>
        <translation>Buzzer wählen</translation>
    </message>
    <message>
        <source>%1 (not plugged in)</source>
        <translation>%1 (nicht eingesteckt)</translation>
    </message>
    <message>
        <source>Buzzer of %1: %2</source>
        <translation>Buzzer von %1: %2</translation>
    </message>
    <message>
        <source>Remove %1</source>
        <translation>%1 entfernen</translation>
    </message>
    <message>
        <source>%1 is the buzzer of %2 already.</source>
        <translation>%1 ist schon der Buzzer von %2.</translation>
    </message>
    <message>
        <source>The keys 1 to 5, the arrows and Return pick the answers: choose another key for a buzzer.</source>
        <translation>Die Tasten 1 bis 5, die Pfeiltasten und die Eingabetaste wählen die Antworten: Nehmen Sie eine andere Taste als Buzzer.</translation>
    </message>
    <message>
        <source>Player %1 needs a name.</source>
        <translation>Spieler %1 braucht einen Namen.</translation>
    </message>
    <message>
        <source>%1 needs a buzzer: click “Choose a buzzer” and press it.</source>
        <translation>%1 braucht einen Buzzer: Klicken Sie auf „Buzzer wählen“ und drücken Sie ihn.</translation>
    </message>
    <message>
        <source>The gamepad of %1 is not plugged in.</source>
        <translation>Das Gamepad von %1 ist nicht eingesteckt.</translation>
    </message>
    <message>
        <source>%1 and %2 have the same buzzer.</source>
        <translation>%1 und %2 haben denselben Buzzer.</translation>
    </message>
    <message>
        <source>Press the key or the gamepad button that %1 buzzes with; Escape to stop.</source>
        <translation>Drücken Sie die Taste oder den Gamepad-Knopf, mit dem %1 buzzert; Escape bricht ab.</translation>
    </message>
    <message>
        <source>Gamepads cannot be used: %1</source>
        <translation>Gamepads können nicht benutzt werden: %1</translation>
    </message>
</context>
<context>
    <name>PartyRanking</name>
    <message>
        <source>Party Results</source>
        <translation>Ergebnis der Party</translation>
    </message>
    <message>
        <source>Place</source>
        <translation>Platz</translation>
    </message>
    <message>
        <source>Player</source>
        <translation>Spieler</translation>
    </message>
    <message>
        <source>Points</source>
        <translation>Punkte</translation>
    </message>
    <message>
        <source>Right</source>
        <translation>Richtig</translation>
    </message>
    <message>
        <source>Wrong</source>
        <translation>Falsch</translation>
    </message>
    <message>
        <source>Ranking</source>
        <translation>Rangliste</translation>
    </message>
    <message>
        <source>Points per question</source>
        <translation>Punkte je Frage</translation>
    </message>
    <message>
        <source>Party Hall of Fame</source>
        <translation>Party-Bestenliste</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>New Party Game</source>
        <translation>Neues Partyspiel</translation>
    </message>
    <message>
        <source>%1 wins!</source>
        <translation>%1 gewinnt!</translation>
    </message>
    <message>
        <source>%1 share first place!</source>
        <translation>%1 teilen sich den ersten Platz!</translation>
    </message>
    <message>
        <source> and </source>
        <translation> und </translation>
    </message>
    <message>
        <source>%@ of %@ questions answered</source>
        <translation>%@ von %@ Fragen gespielt</translation>
    </message>
    <message>
        <source>%1.</source>
        <translation>%1.</translation>
    </message>
    <message>
        <source>Track</source>
        <translation>Titel</translation>
    </message>
    <message>
        <source>Right answer</source>
        <translation>Richtige Antwort</translation>
    </message>
    <message>
        <source>%1 by %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>%1. %2 — %3</source>
        <translation>%1. %2 – %3</translation>
    </message>
    <message>
        <source>No entries yet: a party with points enters its players.</source>
        <translation>Noch keine Einträge: Eine Party mit Punkten trägt ihre Spieler ein.</translation>
    </message>
</context>
<context>
    <name>PartySetup</name>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Guide</source>
        <translation>Guide</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>Left Stick</source>
        <translation>Linker Stick</translation>
    </message>
    <message>
        <source>Right Stick</source>
        <translation>Rechter Stick</translation>
    </message>
    <message>
        <source>Left Shoulder</source>
        <translation>Linke Schultertaste</translation>
    </message>
    <message>
        <source>Right Shoulder</source>
        <translation>Rechte Schultertaste</translation>
    </message>
    <message>
        <source>D-pad Up</source>
        <translation>Steuerkreuz oben</translation>
    </message>
    <message>
        <source>D-pad Down</source>
        <translation>Steuerkreuz unten</translation>
    </message>
    <message>
        <source>D-pad Left</source>
        <translation>Steuerkreuz links</translation>
    </message>
    <message>
        <source>D-pad Right</source>
        <translation>Steuerkreuz rechts</translation>
    </message>
    <message>
        <source>Button %1</source>
        <translation>Knopf %1</translation>
    </message>
    <message>
        <source>Key %1</source>
        <translation>Taste %1</translation>
    </message>
    <message>
        <source>Gamepad</source>
        <translation>Gamepad</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>No buzzer</source>
        <translation>Kein Buzzer</translation>
    </message>
    <message>
        <source>Red</source>
        <translation>Rot</translation>
    </message>
    <message>
        <source>Blue</source>
        <translation>Blau</translation>
    </message>
    <message>
        <source>Purple</source>
        <translation>Lila</translation>
    </message>
    <message>
        <source>Orange</source>
        <translation>Orange</translation>
    </message>
    <message>
        <source>Teal</source>
        <translation>Petrol</translation>
    </message>
    <message>
        <source>Pink</source>
        <translation>Pink</translation>
    </message>
    <message>
        <source>Player %1</source>
        <translation>Spieler %1</translation>
    </message>
</context>
<context>
    <name>PartyStrip</name>
    <message>
        <source>%1: %2 point</source>
        <translation>%1: %2 Punkt</translation>
    </message>
    <message>
        <source>%1: %2 points</source>
        <translation>%1: %2 Punkte</translation>
    </message>
    <message>
        <source>, buzzer lost</source>
        <translation>, Buzzer verloren</translation>
    </message>
    <message>
        <source>, choosing</source>
        <translation>, wählt</translation>
    </message>
    <message>
        <source>, out</source>
        <translation>, raus</translation>
    </message>
    <message>
        <source>Buzzer lost</source>
        <translation>Buzzer verloren</translation>
    </message>
    <message>
        <source>Choosing…</source>
        <translation>Wählt …</translation>
    </message>
    <message>
        <source>Choosing… %1</source>
        <translation>Wählt … %1</translation>
    </message>
    <message>
        <source>Out</source>
        <translation>Raus</translation>
    </message>
</context>
<context>
    <name>AboutPanel</name>
    <message>
        <source>The music quiz for your own music: a music folder, or an iTunes or Music library file</source>
        <translation>Das Musikquiz für Ihre eigene Musik: ein Musikordner oder eine Mediathek-Datei von iTunes oder Musik</translation>
    </message>
    <message>
        <source>Tonrix is free software: you may share and change it under the GNU General Public License, version 3 or later. It comes with no warranty.</source>
        <translation>Tonrix ist freie Software: Sie dürfen es unter der GNU General Public License, Version 3 oder später, weitergeben und verändern. Es kommt ohne jede Gewährleistung.</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>The music quiz for your own music</source>
        <translation>Das Musikquiz für Ihre eigene Musik</translation>
    </message>
</context>
<context>
    <name>LibrarySourceSheet</name>
    <message>
        <source>Which music shall Tonrix play?</source>
        <translation>Welche Musik soll Tonrix spielen?</translation>
    </message>
    <message>
        <source>Your music folder, or a library file from iTunes or Music.</source>
        <translation>Ihren Musikordner oder eine Mediathek-Datei von iTunes oder Musik.</translation>
    </message>
</context>
<context>
    <name>LibrarySource</name>
    <message>
        <source>Looking for songs… %1 found</source>
        <translation>Suche nach Songs … %1 gefunden</translation>
    </message>
    <message>
        <source>1 new song</source>
        <translation>1 neuer Song</translation>
    </message>
    <message>
        <source>%1 new songs</source>
        <translation>%1 neue Songs</translation>
    </message>
    <message>
        <source>1 song gone</source>
        <translation>1 Song entfernt</translation>
    </message>
    <message>
        <source>%1 songs gone</source>
        <translation>%1 Songs entfernt</translation>
    </message>
    <message>
        <source>1 song changed</source>
        <translation>1 Song geändert</translation>
    </message>
    <message>
        <source>%1 songs changed</source>
        <translation>%1 Songs geändert</translation>
    </message>
    <message>
        <source>No songs found.</source>
        <translation>Keine Songs gefunden.</translation>
    </message>
    <message>
        <source>1 song found.</source>
        <translation>1 Song gefunden.</translation>
    </message>
    <message>
        <source>%1 songs found.</source>
        <translation>%1 Songs gefunden.</translation>
    </message>
</context>
<context>
    <name>LastSongFacts</name>
    <message>
        <source>Title: %1</source>
        <translation>Titel: %1</translation>
    </message>
    <message>
        <source>Artist: %1</source>
        <translation>Interpret: %1</translation>
    </message>
    <message>
        <source>Album: %1</source>
        <translation>Album: %1</translation>
    </message>
    <message>
        <source>Composer: %1</source>
        <translation>Komponist: %1</translation>
    </message>
    <message>
        <source>Year: %1</source>
        <translation>Jahr: %1</translation>
    </message>
</context>
<context>
    <name>PlaylistStatusLine</name>
    <message>
        <source>%1 since the last scan.</source>
        <translation>%1 seit dem letzten Durchsuchen.</translation>
    </message>
</context>
<context>
    <name>LibrarySourceSheet</name>
    <message>
        <source>Play My %1 Library</source>
        <translation>Meine %1-Mediathek spielen</translation>
    </message>
    <message>
        <source>Play My %1 Library (cannot be read)</source>
        <translation>Meine %1-Mediathek spielen (nicht lesbar)</translation>
    </message>
    <message>
        <source>Play My %1 Library (no songs found)</source>
        <translation>Meine %1-Mediathek spielen (keine Songs gefunden)</translation>
    </message>
    <message>
        <source>Play My %1 Library (1 song)</source>
        <translation>Meine %1-Mediathek spielen (1 Song)</translation>
    </message>
    <message>
        <source>Play My %1 Library (%2 songs)</source>
        <translation>Meine %1-Mediathek spielen (%2 Songs)</translation>
    </message>
</context>
<context>
    <name>LibrarySource</name>
    <message>
        <source>Reading the %1 library…</source>
        <translation>Die %1-Mediathek wird gelesen …</translation>
    </message>
    <message>
        <source>Reading the library…</source>
        <translation>Die Mediathek wird gelesen …</translation>
    </message>
    <message>
        <source>The library %1 could not be read: %2</source>
        <translation>Die Mediathek %1 konnte nicht gelesen werden: %2</translation>
    </message>
</context>
<context>
    <name>MusicLibraryLoader</name>
    <message>
        <source>Choose an "iTunes Music Library.xml" file, another music program's library or a folder of music.</source>
        <translation>Wählen Sie eine Datei „iTunes Music Library.xml“, die Mediathek eines anderen Musikprogramms oder einen Musikordner.</translation>
    </message>
    <message>
        <source>It is no file but a pipe or a device.</source>
        <translation>Es ist keine Datei, sondern eine Pipe oder ein Gerät.</translation>
    </message>
</context>
<context>
    <name>PlayerLibraryImport</name>
    <message>
        <source>1 hidden song</source>
        <translation>1 verborgener Song</translation>
    </message>
    <message>
        <source>%1 hidden songs</source>
        <translation>%1 verborgene Songs</translation>
    </message>
    <message>
        <source>1 song whose file is gone</source>
        <translation>1 Song, dessen Datei fehlt</translation>
    </message>
    <message>
        <source>%1 songs whose files are gone</source>
        <translation>%1 Songs, deren Dateien fehlen</translation>
    </message>
    <message>
        <source>1 song not in a file</source>
        <translation>1 Song, der keine Datei ist</translation>
    </message>
    <message>
        <source>%1 songs not in files</source>
        <translation>%1 Songs, die keine Dateien sind</translation>
    </message>
    <message>
        <source>1 song of a cue sheet</source>
        <translation>1 Song aus einem Cue-Sheet</translation>
    </message>
    <message>
        <source>%1 songs of cue sheets</source>
        <translation>%1 Songs aus Cue-Sheets</translation>
    </message>
    <message>
        <source>1 song listed twice</source>
        <translation>1 doppelt aufgeführter Song</translation>
    </message>
    <message>
        <source>%1 songs listed twice</source>
        <translation>%1 doppelt aufgeführte Songs</translation>
    </message>
    <message>
        <source>1 unreadable entry</source>
        <translation>1 unlesbarer Eintrag</translation>
    </message>
    <message>
        <source>%1 unreadable entries</source>
        <translation>%1 unlesbare Einträge</translation>
    </message>
    <message>
        <source>Left out of the %1 library: %2.</source>
        <translation>Nicht aus der %1-Mediathek übernommen: %2.</translation>
    </message>
    <message>
        <source>Not read: %1</source>
        <translation>Nicht gelesen: %1</translation>
    </message>
</context>
</TS>
