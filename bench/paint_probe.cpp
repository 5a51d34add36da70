// Preloaded (LD_PRELOAD) into a Qt Widgets program by bench_startup where no window system tells when a window
// is painted: writes "painted <peak resident KiB>" to the file descriptor $PAINT_PROBE_FD once the whole first paint
// of the maximised window has been done and flushed, circles and all, and with $PAINT_PROBE_EXIT set ends the
// process there (for callgrind, which then counts the instructions from exec to that paint). It links nothing but
// Qt, so it costs the program and its floor alike.

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace {

class PaintProbe : public QObject
{
protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        if (inside_ || done_ || (event->type() != QEvent::Expose && event->type() != QEvent::UpdateRequest))
            return false;
        QWidget *window = topLevel(object);
        if (!window)
            return false;
        // The paint and its flush happen while the event is handled: handled here, the moment after is known.
        inside_ = true;
        QCoreApplication::sendEvent(object, event);
        inside_ = false;
        if (window->windowHandle() && window->windowHandle()->isExposed() && window->screen() &&
            window->frameGeometry().size() == window->screen()->availableGeometry().size())
            report();
        return true;
    }

private:
    static QWidget *topLevel(QObject *object)
    {
        if (object->isWidgetType())
            return static_cast<QWidget *>(object)->isWindow() ? static_cast<QWidget *>(object) : nullptr;
        if (!object->isWindowType())
            return nullptr;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (widget->windowHandle() == object)
                return widget;
        return nullptr;
    }

    void report()
    {
        done_ = true;
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        if (const char *fd = std::getenv("PAINT_PROBE_FD")) {
            char line[64];
            const int length = std::snprintf(line, sizeof line, "painted %ld\n", usage.ru_maxrss);
            if (write(std::atoi(fd), line, size_t(length)) != length)
                std::perror("paint probe");
        }
        if (std::getenv("PAINT_PROBE_EXIT"))
            _exit(0);
    }

    bool inside_ = false;
    bool done_ = false;
};

void installProbe()
{
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        QCoreApplication::instance()->installEventFilter(new PaintProbe);
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
