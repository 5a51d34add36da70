#include "Owner.h"

#include <QHash>
#include <QObject>
#include <QPointer>

namespace {

// Lives as a hidden child of the owner, so it goes when the owner goes and takes the components along.
class OwnedComponents : public QObject
{
public:
    explicit OwnedComponents(QObject *owner) : QObject(owner) { setObjectName(QStringLiteral("qt_owned_components")); }
    ~OwnedComponents() override
    {
        QObject *owner = parent();
        // Components inside the owner's own tree go with it; the others are deleted here.
        for (const QPointer<QObject> &component : std::as_const(components)) {
            if (component && !isInside(component, owner))
                delete component.data();
        }
    }

    static bool isInside(const QObject *object, const QObject *ancestor)
    {
        for (const QObject *p = object->parent(); p; p = p->parent())
            if (p == ancestor)
                return true;
        return false;
    }

    QList<QPointer<QObject>> components;
};

QHash<const QObject *, QPointer<QObject>> &owners()
{
    static QHash<const QObject *, QPointer<QObject>> table;
    return table;
}

OwnedComponents *ownedBy(const QObject *owner, bool create)
{
    auto *list = owner->findChild<OwnedComponents *>(QStringLiteral("qt_owned_components"), Qt::FindDirectChildrenOnly);
    if (!list && create)
        list = new OwnedComponents(const_cast<QObject *>(owner));
    return list;
}

} // namespace

namespace Owner {

void SetOwner(QObject *component, QObject *owner)
{
    if (QObject *previous = OwnerOf(component)) {
        if (OwnedComponents *list = ownedBy(previous, false))
            list->components.removeAll(component);
    }
    if (!owner) {
        owners().remove(component);
        return;
    }
    if (!owners().contains(component))
        QObject::connect(component, &QObject::destroyed, [component] { owners().remove(component); });
    owners().insert(component, owner);
    ownedBy(owner, true)->components.append(component);
}

QObject *OwnerOf(const QObject *component)
{
    return owners().value(component);
}

QList<QObject *> Components(const QObject *owner)
{
    QList<QObject *> result;
    if (OwnedComponents *list = ownedBy(owner, false)) {
        for (const QPointer<QObject> &component : std::as_const(list->components))
            if (component)
                result.append(component.data());
    }
    return result;
}

QObject *FindComponent(const QObject *owner, const QString &name)
{
    if (name.isEmpty())
        return nullptr;
    for (QObject *component : Components(owner))
        if (component->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return component;
    return nullptr;
}

QString UniqueName(const QObject *owner, const QString &stem)
{
    for (int number = 1;; ++number) {
        const QString name = stem + QString::number(number);
        if (!FindComponent(owner, name))
            return name;
    }
}

} // namespace Owner
