#pragma once

#include <QMetaMethod>
#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

// An event property: a handler (a method of some object, or any callable in tests) and the name it was
// bound by. Calling an unassigned event does nothing.
template <class... Args> struct TEvent
{
    std::function<void(Args...)> Handler;
    QString MethodName;

    bool Assigned() const { return bool(Handler); }
    void operator()(Args... args) const
    {
        if (Handler)
            Handler(args...);
    }

    // Whether a published method can serve as this event's handler: same parameter types, in order.
    static bool Accepts(const QMetaMethod &method)
    {
        if (method.parameterCount() != int(sizeof...(Args)))
            return false;
        const QMetaType expected[] = {QMetaType::fromType<Args>()..., QMetaType()};
        for (int i = 0; i < method.parameterCount(); ++i)
            if (method.parameterMetaType(i) != expected[i])
                return false;
        return true;
    }

    // A method of the target as the handler, checked by the compiler where a definition names one by text.
    // Once the target is gone the event does nothing.
    template <class Target>
    static TEvent Bind(Target *target, void (Target::*method)(Args...), const QString &methodName)
    {
        TEvent event;
        event.MethodName = methodName;
        event.Handler = [target = QPointer<Target>(target), method](Args... args) {
            if (target)
                (target.data()->*method)(args...);
        };
        return event;
    }

    static TEvent Bind(QObject *target, const QMetaMethod &method)
    {
        TEvent event;
        event.MethodName = QString::fromLatin1(method.name());
        event.Handler = [target = QPointer<QObject>(target), method](Args... args) {
            if (target)
                method.invoke(target.data(), Qt::DirectConnection,
                              QArgument<Args>(QMetaType::fromType<Args>().name(), args)...);
        };
        return event;
    }

    friend bool operator==(const TEvent &a, const TEvent &b)
    {
        return a.MethodName == b.MethodName && a.Assigned() == b.Assigned();
    }
};

using TNotifyEvent = TEvent<QObject *>;
Q_DECLARE_METATYPE(TNotifyEvent)

// Raises a component's event as the event loop's own work: the handler runs from a copy, since it may hand the
// component a new one, and whatever it raises goes to the application's exception report. Answers whether the
// component outlived its handler, so that the caller may go on with it.
bool RaiseNotifyEvent(const TNotifyEvent &event, QObject *sender);

// The form reader binds "OnX = MethodName" through these: one binder per event type.
using EventBinder = std::function<bool(QVariant &event, QObject *target, const QMetaMethod &method)>;
void RegisterEventBinder(QMetaType eventType, EventBinder binder);
const EventBinder *FindEventBinder(QMetaType eventType);

template <class Event> void RegisterEventType()
{
    RegisterEventBinder(QMetaType::fromType<Event>(), [](QVariant &event, QObject *target, const QMetaMethod &method) {
        if (!Event::Accepts(method))
            return false;
        event = QVariant::fromValue(Event::Bind(target, method));
        return true;
    });
}
