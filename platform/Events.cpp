/*
 * Keeps one binder per event type, keyed by meta-type id, and runs notify handlers through the
 * application.
 */
#include "platform/Events.h"

#include "platform/Application.h"

#include <QHash>

namespace {
QHash<int, EventBinder> &binders()
{
    static QHash<int, EventBinder> registered;
    return registered;
}
} // namespace

void RegisterEventBinder(QMetaType eventType, EventBinder binder)
{
    binders().insert(eventType.id(), std::move(binder));
}

const EventBinder *FindEventBinder(QMetaType eventType)
{
    const auto found = binders().constFind(eventType.id());
    return found == binders().constEnd() ? nullptr : &*found;
}

bool RaiseNotifyEvent(const TNotifyEvent &event, QObject *sender)
{
    const TNotifyEvent handler = event;
    // The handler may delete the sender; the guarded pointer is null then and the answer is false.
    const QPointer<QObject> alive(sender);
    TApplication::RunHandler([&] { handler(sender); });
    return !alive.isNull();
}
