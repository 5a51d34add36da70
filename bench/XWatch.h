// What an X server says about the windows a benchmarked process paints: every window made on the screen is
// watched with the DAMAGE extension, so the moment the server has the last pixel of a window's whole area since it
// was mapped or resized is known without anything in the process watched. Also moves the pointer and presses keys
// and buttons as a person does (XTEST). Header only: bench_startup and bench_hover share it.
#pragma once

#include <QList>
#include <QRegion>

#include <xcb/damage.h>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <poll.h>
#include <sys/types.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Nanoseconds on the clock that every benchmark times with.
inline qint64 NowNanoseconds()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class XWatch
{
public:
    struct Painted
    {
        xcb_window_t window;
        QSize size;
        qint64 nanoseconds; // when the notice that completed it was read
    };

    XWatch()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_))
            return;
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
        xcb_damage_query_version_reply_t *version =
            xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr);
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (!version || !damage || !damage->present) {
            std::free(version);
            return;
        }
        std::free(version);
        damageEvent_ = damage->first_event + XCB_DAMAGE_NOTIFY;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(connection_);
        ok_ = true;
    }
    ~XWatch() { xcb_disconnect(connection_); }
    XWatch(const XWatch &) = delete;
    XWatch &operator=(const XWatch &) = delete;

    bool ok() const { return ok_; }

    // Reads the server's notices until a mapped window that `wanted` accepts has been painted over its whole area
    // since it was last mapped or resized; none when the deadline passes first.
    std::optional<Painted> WaitPainted(const std::function<bool(xcb_window_t, QSize)> &wanted, qint64 deadline)
    {
        for (;;) {
            while (xcb_generic_event_t *event = next(deadline)) {
                const std::optional<Painted> painted = handle(event, wanted);
                std::free(event);
                if (painted)
                    return painted;
            }
            if (NowNanoseconds() >= deadline || xcb_connection_has_error(connection_))
                return std::nullopt;
        }
    }

    // Reads notices until the window is unmapped.
    bool WaitUnmapped(xcb_window_t window, qint64 deadline)
    {
        while (windows_[window].mapped) {
            xcb_generic_event_t *event = next(deadline);
            if (!event)
                return false;
            handle(event, {});
            std::free(event);
        }
        return true;
    }

    pid_t PidOf(xcb_window_t window) { return pid_t(cardinals(window, "_NET_WM_PID", 1).value(0, 0)); }

    // The window's client area on the screen.
    QRect ClientRect(xcb_window_t window)
    {
        xcb_get_geometry_reply_t *geometry =
            xcb_get_geometry_reply(connection_, xcb_get_geometry(connection_, window), nullptr);
        xcb_translate_coordinates_reply_t *origin = xcb_translate_coordinates_reply(
            connection_, xcb_translate_coordinates(connection_, window, root_, 0, 0), nullptr);
        QRect rect;
        if (geometry && origin)
            rect = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
        std::free(geometry);
        std::free(origin);
        return rect;
    }

    // Whether the window fills the work area with the frame the window manager gave it, as a maximised one does.
    bool FillsWorkArea(xcb_window_t window, QSize size)
    {
        const QList<quint32> area = cardinals(root_, "_NET_WORKAREA", 4);
        const QList<quint32> frame = cardinals(window, "_NET_FRAME_EXTENTS", 4); // left, right, top, bottom
        return area.size() == 4 && frame.size() == 4 &&
               size == QSize(int(area[2] - frame[0] - frame[1]), int(area[3] - frame[2] - frame[3]));
    }

    void Move(QPoint to)
    {
        xcb_test_fake_input(connection_, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, root_, int16_t(to.x()),
                            int16_t(to.y()), 0);
        xcb_flush(connection_);
    }

    void Click()
    {
        xcb_test_fake_input(connection_, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
    }

    // Presses and releases the key that types the keysym (XK_Return 0xff0d, XK_Escape 0xff1b).
    bool Key(xcb_keysym_t keysym)
    {
        const xcb_setup_t *setup = xcb_get_setup(connection_);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t *mapping = xcb_get_keyboard_mapping_reply(
            connection_, xcb_get_keyboard_mapping(connection_, setup->min_keycode, uint8_t(count)), nullptr);
        if (!mapping)
            return false;
        const xcb_keysym_t *keysyms = xcb_get_keyboard_mapping_keysyms(mapping);
        xcb_keycode_t code = 0;
        for (int index = 0; index < count * mapping->keysyms_per_keycode && !code; ++index)
            if (keysyms[index] == keysym)
                code = xcb_keycode_t(setup->min_keycode + index / mapping->keysyms_per_keycode);
        std::free(mapping);
        if (!code)
            return false;
        xcb_test_fake_input(connection_, XCB_KEY_PRESS, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_test_fake_input(connection_, XCB_KEY_RELEASE, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
        xcb_flush(connection_);
        return true;
    }

    // Forgets the windows of a process that has gone.
    void Forget() { windows_.clear(); }

private:
    struct Watched
    {
        bool mapped = false;
        QSize size;
        QRegion painted;
    };

    xcb_generic_event_t *next(qint64 deadline)
    {
        xcb_flush(connection_);
        for (;;) {
            if (xcb_generic_event_t *event = xcb_poll_for_event(connection_))
                return event;
            const qint64 left = deadline - NowNanoseconds();
            if (left <= 0 || xcb_connection_has_error(connection_))
                return nullptr;
            pollfd descriptor{xcb_get_file_descriptor(connection_), POLLIN, 0};
            poll(&descriptor, 1, int(std::min<qint64>(left / 1000000 + 1, 1000)));
        }
    }

    std::optional<Painted> handle(xcb_generic_event_t *event, const std::function<bool(xcb_window_t, QSize)> &wanted)
    {
        const qint64 now = NowNanoseconds();
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto *created = reinterpret_cast<xcb_create_notify_event_t *>(event);
            const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection_, created->window, XCB_CW_EVENT_MASK, &mask);
            xcb_damage_create(connection_, xcb_generate_id(connection_), created->window,
                              XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
            windows_[created->window] = Watched{false, QSize(created->width, created->height), {}};
        } else if (type == XCB_MAP_NOTIFY || type == XCB_UNMAP_NOTIFY) {
            // Told through the root for a window not yet reparented and through the window itself once it has
            // been asked to tell; both copies come together.
            const auto *mapped = reinterpret_cast<xcb_map_notify_event_t *>(event);
            Watched &watched = windows_[mapped->window];
            watched.mapped = type == XCB_MAP_NOTIFY;
            watched.painted = QRegion();
        } else if (type == damageEvent_) {
            const auto *damage = reinterpret_cast<xcb_damage_notify_event_t *>(event);
            auto found = windows_.find(damage->drawable);
            if (found == windows_.end())
                return std::nullopt;
            // Only a window that can be seen is painted: one mapped before it was asked to tell is mapped now.
            Watched &watched = found->second;
            watched.mapped = true;
            const QSize size(damage->geometry.width, damage->geometry.height);
            if (size != watched.size) {
                watched.size = size;
                watched.painted = QRegion();
            }
            watched.painted += QRect(damage->area.x, damage->area.y, damage->area.width, damage->area.height);
            if (wanted && QRegion(QRect(QPoint(), size)).subtracted(watched.painted).isEmpty() &&
                wanted(damage->drawable, size))
                return Painted{damage->drawable, size, now};
        }
        return std::nullopt;
    }

    QList<quint32> cardinals(xcb_window_t window, const char *name, uint32_t count)
    {
        xcb_intern_atom_reply_t *atom =
            xcb_intern_atom_reply(connection_, xcb_intern_atom(connection_, 1, uint16_t(strlen(name)), name), nullptr);
        QList<quint32> values;
        if (atom && atom->atom) {
            xcb_get_property_reply_t *property = xcb_get_property_reply(
                connection_, xcb_get_property(connection_, 0, window, atom->atom, XCB_ATOM_CARDINAL, 0, count),
                nullptr);
            if (property && property->format == 32) {
                const auto *data = static_cast<const quint32 *>(xcb_get_property_value(property));
                for (int index = 0; index < xcb_get_property_value_length(property) / 4; ++index)
                    values.append(data[index]);
            }
            std::free(property);
        }
        std::free(atom);
        return values;
    }

    xcb_connection_t *connection_ = nullptr;
    xcb_window_t root_ = 0;
    uint8_t damageEvent_ = 0;
    bool ok_ = false;
    std::map<xcb_window_t, Watched> windows_;
};
