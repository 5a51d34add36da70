#pragma once

#include <QMargins>

#include <functional>

class QWindow;

// What the program learns and keeps beyond any one window, for as long as it runs, in one place: the application
// object owns it (TApplication::State), and a test starts again from nothing with Reset.
class TProcessState
{
public:
    // The frame the window manager gave the last popup: the best guess for the next one before it is framed.
    QMargins LastPopupFrame;
    // Set once a window manager has left the question of a popup's frame unanswered: it is not asked again.
    bool FrameForecastsUnanswered = false;
    // While above 0, popups are shown without being activated (TQuietShow).
    int QuietShows = 0;
    // Told whenever the window manager publishes a new frame for one of the program's windows
    // (WindowFrame::OnPublished): one for the process.
    std::function<void(QWindow *)> FramePublished;

    // Forgets all of it, as at start.
    void Reset();

    // While one lives, popups are shown without being activated, and the keyboard stays where it is: the board's
    // keyboard walk shows a group's popup as a pointer's entry does, and goes on from the board.
    class TQuietShow
    {
    public:
        explicit TQuietShow(TProcessState &state) : state_(state) { ++state_.QuietShows; }
        ~TQuietShow() { --state_.QuietShows; }
        TQuietShow(const TQuietShow &) = delete;
        TQuietShow &operator=(const TQuietShow &) = delete;

    private:
        TProcessState &state_;
    };
};
