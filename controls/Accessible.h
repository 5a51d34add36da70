#pragma once

#include <QString>

class TBoardHighlight;
class TThreeJumper;

// What a screen reader learns of the controls we paint ourselves, through Qt's accessibility: a highlight circle
// is a push button named by its group's title and its place in the group, described by its popup's text, that
// "Press" clicks; the board image is a group named "Board" whose focused child is the circle the keyboard walk is
// on; a jumper is a push button that tells where its cap is and that "Press" moves on; an info panel in its popup is
// a group named by the popup's title and described by its text; a picture is named by its description. Qt's own
// widgets keep their own interfaces.
//
// Installs the interfaces' factory once; RegisterSetupControls calls it.
void InstallAccessibleControls();

// The name a circle goes by: its title, and where the group has more circles, its place among them in the board's
// order ("USB Downstream, 2 of 4"), so that the circles of one part can be told apart.
QString CircleName(const TBoardHighlight *circle);

// The name a jumper goes by: its accessible name when it has one, else "Jumper", numbered among the jumpers of
// its parent when there are several ("Jumper 2").
QString JumperName(const TThreeJumper *jumper);
// Where the cap is, in words: the pins it joins and, when a label of its parent lies beyond that pair, the
// label's text ("The cap joins pins 2 and 3: VBUS"); "The cap is off" for an open jumper.
QString JumperStateText(const TThreeJumper *jumper);
// The label beyond the pair the cap joins, as its parent names it; empty for an open jumper or none found.
QString JumperPositionWord(const TThreeJumper *jumper);
