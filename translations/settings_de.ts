<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Accessible</name>
    <message>
        <source>Board</source>
        <translation>Platine</translation>
    </message>
    <message>
        <source>Moves the cap on</source>
        <translation>Setzt die Steckbrücke um</translation>
    </message>
    <message>
        <source>Jumper</source>
        <translation>Jumper</translation>
    </message>
    <message>
        <source>Jumper %1</source>
        <translation>Jumper %1</translation>
    </message>
    <message>
        <source>The cap is off</source>
        <translation>Die Steckbrücke ist abgezogen</translation>
    </message>
    <message>
        <source>pins 1 and 2</source>
        <translation>Pins 1 und 2</translation>
    </message>
    <message>
        <source>pins 2 and 3</source>
        <translation>Pins 2 und 3</translation>
    </message>
    <message>
        <source>The cap joins %1</source>
        <extracomment>%1 says which pins, %2 is the label printed by them on the board (VBUS, VEXT).</extracomment>
        <translation>Die Steckbrücke verbindet %1</translation>
    </message>
    <message>
        <source>The cap joins %1: %2</source>
        <translation>Die Steckbrücke verbindet %1: %2</translation>
    </message>
    <message>
        <source>%1, %2 of %3</source>
        <extracomment>A circle among the group&apos;s circles of one part: %1 is the part&apos;s title, %2 the circle&apos;s place, %3 how many.</extracomment>
        <translation>%1, %2 von %3</translation>
    </message>
</context>
<context>
    <name>MainForm</name>
    <message>
        <source>Setup</source>
        <comment>MainForm.Caption</comment>
        <translation>Einrichtung</translation>
    </message>
    <message>
        <source>&amp;External Power Selection</source>
        <comment>PowerHighlight.Title</comment>
        <translation>&amp;Externe Stromversorgung</translation>
    </message>
    <message>
        <source>USB &amp;Upstream</source>
        <comment>USBUpstreamHighlight0.Title</comment>
        <translation>USB-&amp;Upstream</translation>
    </message>
    <message>
        <source>DC &amp;Power</source>
        <comment>DCINHighlight1.Title</comment>
        <translation>DC-Ein&amp;gang</translation>
    </message>
    <message>
        <source>Power &amp;LED</source>
        <comment>LEDUpstreamHighlight.Title</comment>
        <translation>Betriebs-&amp;LED</translation>
    </message>
    <message>
        <source>USB &amp;Upstream</source>
        <comment>USBUpstreamHighlight1.Title</comment>
        <translation>USB-&amp;Upstream</translation>
    </message>
    <message>
        <source>USB &amp;Downstream</source>
        <comment>USBDownstreamHighlight0.Title</comment>
        <translation>USB-&amp;Downstream</translation>
    </message>
    <message>
        <source>DC &amp;Power</source>
        <comment>DCINHighlight0.Title</comment>
        <translation>DC-Ein&amp;gang</translation>
    </message>
    <message>
        <source>DC &amp;Power</source>
        <comment>DCINHighlight2.Title</comment>
        <translation>DC-Ein&amp;gang</translation>
    </message>
    <message>
        <source>USB &amp;Downstream</source>
        <comment>USBDownstreamHighlight1.Title</comment>
        <translation>USB-&amp;Downstream</translation>
    </message>
    <message>
        <source>USB &amp;Downstream</source>
        <comment>USBDownstreamHighlight2.Title</comment>
        <translation>USB-&amp;Downstream</translation>
    </message>
    <message>
        <source>USB &amp;Downstream</source>
        <comment>USBDownstreamHighlight3.Title</comment>
        <translation>USB-&amp;Downstream</translation>
    </message>
    <message>
        <source>Downstream Power LEDs</source>
        <comment>LEDDownstreamHighlight0.Title</comment>
        <translation>Downstream-Betriebs-LEDs</translation>
    </message>
    <message>
        <source>Downstream Power LEDs</source>
        <comment>LEDDownstreamHighlight1.Title</comment>
        <translation>Downstream-Betriebs-LEDs</translation>
    </message>
    <message>
        <source>Downstream Power LEDs</source>
        <comment>LEDDownstreamHighlight2.Title</comment>
        <translation>Downstream-Betriebs-LEDs</translation>
    </message>
    <message>
        <source>Downstream Power LEDs</source>
        <comment>LEDDownstreamHighlight3.Title</comment>
        <translation>Downstream-Betriebs-LEDs</translation>
    </message>
    <message>
        <source>Port &amp;Fault LEDs</source>
        <comment>LEDFaultHighlight.Title</comment>
        <translation>Port-&amp;Fehler-LEDs</translation>
    </message>
    <message>
        <source>&amp;External LEDs</source>
        <comment>LEDExternalHighlight.Title</comment>
        <translation>&amp;Externe LEDs</translation>
    </message>
    <message>
        <source>For bus-powered operation, just set these jumpers to VBUS. For external DC power, set these jumpers to VEXT, and plug in power before plugging in the USB cables.</source>
        <comment>PowerPanel.Lines</comment>
        <translation>Für den Betrieb über den USB-Bus setzen Sie diese Jumper einfach auf VBUS. Für externe DC-Versorgung setzen Sie diese Jumper auf VEXT und schließen die Stromversorgung an, bevor Sie die USB-Kabel einstecken.</translation>
    </message>
    <message>
        <source>VEXT</source>
        <comment>Label1.Caption</comment>
        <translation>VEXT</translation>
    </message>
    <message>
        <source>VBUS</source>
        <comment>Label2.Caption</comment>
        <translation>VBUS</translation>
    </message>
    <message>
        <source>External Powered</source>
        <comment>ExtPowerRadio.Caption</comment>
        <translation>Extern versorgt</translation>
    </message>
    <message>
        <source>USB Bus Powered</source>
        <comment>BusPowerRadio.Caption</comment>
        <translation>Über USB-Bus</translation>
    </message>
    <message>
        <source>The &quot;upstream&quot; USB port has a USB type B socket, and an alternate connector for embedded applications.</source>
        <comment>USBUpstreamPanel.Lines</comment>
        <translation>Der „Upstream“-USB-Port hat eine USB-Buchse vom Typ B und einen alternativen Anschluss für Embedded-Anwendungen.</translation>
    </message>
    <message>
        <source>This is an overall power LED.</source>
        <comment>LEDUpstreamPanel.Lines</comment>
        <translation>Dies ist die allgemeine Betriebs-LED.</translation>
    </message>
    <message>
        <source>If external power is selected, it can be brought in on any one of these three connectors. The +12V pin is not used; the board uses only +5V and ground.</source>
        <comment>DCINPanel.Lines</comment>
        <translation>Bei externer Versorgung kann der Strom über einen beliebigen dieser drei Anschlüsse zugeführt werden. Der +12-V-Pin wird nicht verwendet; die Platine nutzt nur +5 V und Masse.</translation>
    </message>
    <message>
        <source>These are red fault LEDs for each port. (The board can have external LEDs instead, as a factory option.)</source>
        <comment>LEDFaultPanel.Lines</comment>
        <translation>Dies sind die roten Fehler-LEDs der einzelnen Ports. (Als Werksoption kann die Platine stattdessen externe LEDs haben.)</translation>
    </message>
    <message>
        <source>Each &quot;downstream&quot; port has a USB type A socket, and an alternate connector for embedded applications.</source>
        <comment>USBDownstreamPanel.Lines</comment>
        <translation>Jeder „Downstream“-Port hat eine USB-Buchse vom Typ A und einen alternativen Anschluss für Embedded-Anwendungen.</translation>
    </message>
    <message>
        <source>As a factory option, the board can have pins here for external LEDs. This is instead of onboard LEDs for each &quot;downstream&quot; port.</source>
        <comment>LEDExternalPanel.Lines</comment>
        <translation>Als Werksoption kann die Platine hier Pins für externe LEDs haben. Sie ersetzen die LEDs auf der Platine für jeden „Downstream“-Port.</translation>
    </message>
    <message>
        <source>These are green power LEDs for each port. (The board can have external LEDs instead, as a factory option.)</source>
        <comment>LEDDownstreamPanel.Lines</comment>
        <translation>Dies sind die grünen Betriebs-LEDs der einzelnen Ports. (Als Werksoption kann die Platine stattdessen externe LEDs haben.)</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <comment>File1.Caption</comment>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>&amp;Exit</source>
        <comment>Exit2.Caption</comment>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <comment>Help1.Caption</comment>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>H&amp;ow to use this program</source>
        <comment>Howtousethisprogram1.Caption</comment>
        <translation>&amp;Bedienung dieses Programms</translation>
    </message>
    <message>
        <source>&amp;Technical Support</source>
        <comment>TechnicalSupport1.Caption</comment>
        <translation>&amp;Technischer Support</translation>
    </message>
    <message>
        <source>weekdays from 8 a.m. to 5 p.m. Pacific time at (555) 555-0142</source>
        <comment>SetSup.CallHow</comment>
        <translation>werktags von 8 bis 17 Uhr pazifischer Zeit unter (555) 555-0142</translation>
    </message>
    <message>
        <source>DC plug polarity: the centre pin is +5V, the outer ring is ground</source>
        <comment>Image1.Description</comment>
        <translation>Polarität des DC-Steckers: Der Mittelstift ist +5 V, der äußere Ring ist Masse</translation>
    </message>
</context>
<context>
    <name>TBoardHighlight</name>
    <message>
        <source>&amp;Options</source>
        <translation>&amp;Optionen</translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <extracomment>Must match the Help menu&apos;s caption in the form definition&apos;s translation.</extracomment>
        <translation>&amp;Hilfe</translation>
    </message>
    <message>
        <source>&amp;Settings</source>
        <translation>&amp;Einstellungen</translation>
    </message>
    <message>
        <source>&amp;Calibration</source>
        <translation>&amp;Kalibrierung</translation>
    </message>
</context>
<context>
    <name>TMainForm</name>
    <message>
        <source>The settings window cannot be built.

%1</source>
        <extracomment>%1 is the reader&apos;s own report (in English): the definition&apos;s file, the line and what is wrong there.</extracomment>
        <translation>Das Einstellungsfenster kann nicht aufgebaut werden.

%1</translation>
    </message>
    <message>
        <source>Setup</source>
        <translation>Einrichtung</translation>
    </message>
</context>
<context>
    <name>TPopupForm</name>
    <message>
        <source>Previous</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Next</source>
        <translation>Weiter</translation>
    </message>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Step %1 of %2</source>
        <extracomment>The tour&apos;s progress in the status bar: the stop&apos;s number and how many stops there are.</extracomment>
        <translation>Schritt %1 von %2</translation>
    </message>
</context>
<context>
    <name>TSetupSupporter</name>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Instructions for Settings utility</source>
        <translation>Anleitung zum Programm</translation>
    </message>
    <message>
        <source>How to use this program</source>
        <translation>Bedienung des Programms</translation>
    </message>
    <message>
        <source>Start</source>
        <translation>Starten</translation>
    </message>
    <message>
        <source>Technical Support</source>
        <translation>Technischer Support</translation>
    </message>
    <message>
        <source>&amp;File</source>
        <extracomment>Must match the File menu&apos;s caption in the form definition&apos;s translation.</extracomment>
        <translation>&amp;Datei</translation>
    </message>
    <message>
        <source>Display %1 Cards Installed</source>
        <extracomment>%1 is the card&apos;s name.</extracomment>
        <translation>Installierte %1-Karten anzeigen</translation>
    </message>
    <message>
        <source>%1 Cards installed</source>
        <extracomment>%1 is the card&apos;s name.</extracomment>
        <translation>Installierte %1-Karten</translation>
    </message>
    <message>
        <source>No Card Found</source>
        <translation>Keine Karte gefunden</translation>
    </message>
    <message>
        <source>Error: calibration begun, but OnGetCalibString isn&apos;t assigned.</source>
        <translation>Fehler: Die Kalibrierung hat begonnen, aber OnGetCalibString ist nicht zugewiesen.</translation>
    </message>
    <message>
        <source>OnGetCalibString Not Assigned</source>
        <translation>OnGetCalibString nicht zugewiesen</translation>
    </message>
    <message>
        <source>Total A/D failure. The card may not be installed, or it may be installed at a different base address.</source>
        <translation>Totalausfall der A/D-Wandlung. Die Karte ist vielleicht nicht eingebaut oder unter einer anderen Basisadresse eingebaut.</translation>
    </message>
    <message>
        <source>Total A/D failure</source>
        <translation>Totalausfall der A/D-Wandlung</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <extracomment>A calibration reading: the channel&apos;s number, a tab, then the reading.</extracomment>
        <translation>Kanal %1</translation>
    </message>
    <message>
        <source>%1 %2 Series Settings Program</source>
        <extracomment>The help text&apos;s heading: %1 is the maker&apos;s name, %2 the card&apos;s.</extracomment>
        <translation>Einstellungsprogramm für die Serie %1 %2</translation>
    </message>
    <message>
        <source>%1 %2 Settings Program</source>
        <translation>Einstellungsprogramm für %1 %2</translation>
    </message>
    <message>
        <source>This program will help you configure the option jumpers and settings associated with this product. You should have the product in-hand when first using this program.</source>
        <translation>Dieses Programm hilft Ihnen, die Jumper und Einstellungen dieses Produkts zu konfigurieren. Halten Sie das Produkt bereit, wenn Sie das Programm zum ersten Mal benutzen.</translation>
    </message>
    <message>
        <source>{\cf1\fs24\b Yellow circles} provide information on configuring jumpers and switches.</source>
        <extracomment>Rich text: keep the groups in braces and their markup (cf1 yellow, cf2 blue, cf3 red, <byte value="x8"/> bold, <byte value="xc"/>s24 size).</extracomment>
        <translation>{\cf1\fs24\b Gelbe Kreise} erklären, wie Sie Jumper und Schalter einstellen.</translation>
    </message>
    <message>
        <source>{\cf2\fs24\b Blue circles} are informational only. They provide information on standard and optional features of the product family.</source>
        <extracomment>Rich text: keep the groups in braces and their markup (cf1 yellow, cf2 blue, cf3 red, <byte value="x8"/> bold, <byte value="xc"/>s24 size).</extracomment>
        <translation>{\cf2\fs24\b Blaue Kreise} dienen nur der Information. Sie beschreiben Standard- und Zusatzfunktionen der Produktfamilie.</translation>
    </message>
    <message>
        <source>{\cf3\fs24\b Red circles} handle calibration and types of configuration that require actually controlling the hardware device. Run this settings program again once the card is installed. Repeat the {\cf1 setup circles} (using the same settings) to configure this program, then perform the {\cf3 calibration circles}.</source>
        <extracomment>Rich text: keep the groups in braces and their markup (cf1 yellow, cf2 blue, cf3 red, <byte value="x8"/> bold, <byte value="xc"/>s24 size).</extracomment>
        <translation>{\cf3\fs24\b Rote Kreise} betreffen die Kalibrierung und Einstellungen, bei denen das Gerät selbst angesteuert werden muss. Starten Sie dieses Einstellungsprogramm erneut, sobald die Karte eingebaut ist. Gehen Sie die {\cf1 Einrichtungskreise} noch einmal durch (mit denselben Einstellungen), um dieses Programm einzurichten, und führen Sie dann die {\cf3 Kalibrierungskreise} aus.</translation>
    </message>
    <message>
        <source>Mouse over the highlight circles to see configuration or information popups for {\cf1 setup}, {\cf2 features}, and {\cf3 calibration}. Click a highlight circle to make its popup remain on-screen. You can have all or as many of these popups onscreen at the same time as you desire.</source>
        <extracomment>Rich text: keep the groups in braces and their markup (cf1 yellow, cf2 blue, cf3 red, <byte value="x8"/> bold, <byte value="xc"/>s24 size).</extracomment>
        <translation>Zeigen Sie mit der Maus auf die Kreise, um Hinweisfenster zur {\cf1 Einrichtung}, zu {\cf2 Funktionen} und zur {\cf3 Kalibrierung} zu sehen. Klicken Sie auf einen Kreis, damit sein Hinweisfenster geöffnet bleibt. Sie können beliebig viele dieser Hinweisfenster gleichzeitig geöffnet haben.</translation>
    </message>
    <message>
        <source>{\fs32\b Note:} Make sure to set the jumpers for each option group \emdash  the configuration options for each port are handled identically; this program only shows the setup once, but you need to perform this setup for each group of options on your device.</source>
        <extracomment>emdash is a dash; the two spaces after it belong to the markup.</extracomment>
        <translation>{\fs32\b Hinweis:} Setzen Sie die Jumper für jede Optionsgruppe \emdash  die Einstellungen sind für jeden Port gleich; dieses Programm zeigt die Einrichtung nur einmal, Sie müssen sie aber für jede Optionsgruppe Ihres Geräts vornehmen.</translation>
    </message>
    <message>
        <source>To see a list of %1 cards installed, click &quot;Display %1 Cards Installed&quot; under the File menu.</source>
        <extracomment>%1 is the card&apos;s name; the quoted menu item must match its caption.</extracomment>
        <translation>Eine Liste der installierten %1-Karten zeigt der Eintrag „Installierte %1-Karten anzeigen“ im Menü „Datei“.</translation>
    </message>
    <message>
        <source>There are several ways to get technical support. First and fastest is to skim the relevant sections of the manual. However, some questions require personal assistance, and %1 stands ready to provide that help. You can call us %2 for any of your product questions.</source>
        <extracomment>%1 is the maker&apos;s name, %2 says when and where to call, as the form definition puts it.</extracomment>
        <translation>Es gibt mehrere Wege zu technischer Unterstützung. Am schnellsten geht es, wenn Sie zuerst die betreffenden Abschnitte des Handbuchs lesen. Manche Fragen erfordern jedoch persönliche Hilfe, und %1 steht Ihnen dafür gern zur Verfügung. Bei allen Fragen zu Ihrem Produkt erreichen Sie uns %2.</translation>
    </message>
    <message>
        <source>In order to provide the best and fastest support possible, we ask that you be at your computer when you call, and have the %1 product manual and Software Master CD at hand.</source>
        <translation>Damit wir Ihnen so gut und schnell wie möglich helfen können, bitten wir Sie, bei Ihrem Anruf am Computer zu sitzen und das Handbuch zu Ihrem %1-Produkt sowie die Software-Master-CD bereitzuhalten.</translation>
    </message>
    <message>
        <source>%1 Series Settings Program</source>
        <extracomment>%1 is the card&apos;s name.</extracomment>
        <translation>Einstellungsprogramm für die Serie %1</translation>
    </message>
    <message>
        <source>%1 Settings Program</source>
        <translation>Einstellungsprogramm für %1</translation>
    </message>
    <message>
        <source>No %1 Series Card Found</source>
        <extracomment>%1 is the card&apos;s name.</extracomment>
        <translation>Keine Karte der Serie %1 gefunden</translation>
    </message>
    <message>
        <source>No %1 Found</source>
        <translation>Kein %1 gefunden</translation>
    </message>
</context>
</TS>
