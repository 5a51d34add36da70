#include "Events.h"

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
