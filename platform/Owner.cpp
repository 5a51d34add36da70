/*
 * Records which object owns which component, apart from Qt's parent tree. Two process-wide tables
 * hold the state: one leads from a component to its owner, the other from an owner to a hidden
 * child object that lists its components and indexes them by name. SetOwner changes both together,
 * and the look-ups read from them. Signals for renaming and destruction keep the index current, so
 * callers need not report either. The tables have no lock, so they must be used from one thread.
 */
#include "platform/Owner.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <algorithm>

namespace {

class OwnedComponents;

// The entries do not own the lists: each list is a child of its owner and adds and removes its own
// entry.
QHash<const QObject *, OwnedComponents *> &ownedLists()
{
    static QHash<const QObject *, OwnedComponents *> lists;
    return lists;
}

// Names compare without regard to letter case.
QString nameKey(const QString &name)
{
    return name.toCaseFolded();
}

// Lives as a hidden child of the owner, so it goes when the owner goes and takes the components along. Keeps
// its components by name as well, so that a window of thousands of components finds each in constant time.
class OwnedComponents : public QObject
{
public:
    explicit OwnedComponents(QObject *owner) : QObject(owner), owner_(owner)
    {
        setObjectName(QStringLiteral("qt_owned_components"));
        ownedLists().insert(owner, this);
    }

    // Runs while the owner is being destroyed, so the owner serves only as a key and an address to
    // compare. Deleting a component triggers forget(), which changes the index but not the list
    // walked here; components destroyed along the way read as null and are passed over.
    ~OwnedComponents() override
    {
        ownedLists().remove(owner_);
        // Components inside the owner's own tree go with it; the others are deleted here.
        for (const QPointer<QObject> &component : std::as_const(components))
            if (component && !isInside(component, owner_))
                delete component.data();
    }

    // Starts at the parent, so an object does not count as inside itself.
    static bool isInside(const QObject *object, const QObject *ancestor)
    {
        for (const QObject *p = object->parent(); p; p = p->parent())
            if (p == ancestor)
                return true;
        return false;
    }

    void add(QObject *component)
    {
        components.append(component);
        // The reference stays valid through index(), which looks entries up but adds none.
        Entry &entry = entries_[component];
        entry.order = nextOrder_++;
        entry.key = nameKey(component->objectName());
        index(component, entry);
        entry.renamed = connect(component, &QObject::objectNameChanged, this,
                                [this, component](const QString &name) { rename(component, name); });
        // Only the address is used once the component is going. Its slot in components stays
        // behind as a null pointer, which Components() leaves out.
        entry.destroyed = connect(component, &QObject::destroyed, this, [this, component] { forget(component); });
    }

    void remove(QObject *component)
    {
        components.removeAll(component);
        forget(component);
    }

    QObject *find(const QString &name) const
    {
        const QList<QObject *> named = byName_.value(nameKey(name));
        return named.isEmpty() ? nullptr : named.first();
    }

    bool carries(const QString &name) const { return byName_.contains(nameKey(name)); }

    // The numbers below it are all carried by names stem + number: the search for a free one starts there.
    int &firstCandidate(const QString &stem)
    {
        const QString key = nameKey(stem);
        auto found = firstCandidates_.find(key);
        if (found == firstCandidates_.end())
            found = firstCandidates_.insert(key, 1);
        return *found;
    }

    QList<QPointer<QObject>> components;

private:
    struct Entry
    {
        qint64 order = 0;
        QString key;
        QMetaObject::Connection renamed;
        QMetaObject::Connection destroyed;
    };

    // The components of one name, in the order they were given to the owner.
    void index(QObject *component, const Entry &entry)
    {
        if (entry.key.isEmpty())
            return;
        // Places by order of arrival, not of naming: if the components with order 0 and 2 are
        // called "ok" and the one with order 1 is renamed "OK", it goes between them. find()
        // therefore answers the earliest component given to the owner.
        QList<QObject *> &named = byName_[entry.key];
        const auto place =
            std::upper_bound(named.begin(), named.end(), entry.order,
                             [this](qint64 order, QObject *other) { return order < entries_.constFind(other)->order; });
        named.insert(place, component);
    }

    void unindex(QObject *component, const QString &key)
    {
        if (key.isEmpty())
            return;
        const auto found = byName_.find(key);
        if (found == byName_.end())
            return;
        found->removeOne(component);
        if (found->isEmpty())
            byName_.erase(found);
        // Also runs when another component still has the name. That keeps the rule for first
        // candidates, as the search simply steps over a number still in use.
        freed(key);
    }

    // A name stem + number that goes lowers stem's first candidate to number, for every way of splitting it.
    void freed(const QString &key)
    {
        qsizetype digits = key.size();
        while (digits > 0 && key.at(digits - 1).isDigit())
            --digits;
        // For "edit12" this tries stem "edit" with 12 and stem "edit1" with 2, since either stem
        // may have been asked for.
        for (qsizetype split = digits; split < key.size(); ++split) {
            // A number is written without leading zeros, so "edit10" counts as "edit" with 10 but
            // not as "edit1" with 0.
            if (key.at(split) == u'0')
                continue;
            // Digits too long for an int fail the conversion and are passed over.
            bool ok = false;
            const int number = QStringView(key).mid(split).toInt(&ok);
            if (!ok)
                continue;
            const auto candidate = firstCandidates_.find(key.left(split));
            if (candidate != firstCandidates_.end() && *candidate > number)
                *candidate = number;
        }
    }

    void rename(QObject *component, const QString &name)
    {
        const auto found = entries_.find(component);
        if (found == entries_.end())
            return;
        // The old key has to come from the entry, because objectName() already answers the new
        // name when the signal arrives.
        unindex(component, found->key);
        found->key = nameKey(name);
        index(component, *found);
    }

    void forget(QObject *component)
    {
        const auto found = entries_.find(component);
        if (found == entries_.end())
            return;
        const Entry entry = *found;
        disconnect(entry.renamed);
        disconnect(entry.destroyed);
        unindex(component, entry.key);
        entries_.remove(component);
    }

    QObject *owner_;
    qint64 nextOrder_ = 0;
    QHash<QObject *, Entry> entries_;
    QHash<QString, QList<QObject *>> byName_;
    QHash<QString, int> firstCandidates_;
};

// The owner is held weakly, so a component that outlives its owner answers null instead of a
// dangling pointer.
QHash<const QObject *, QPointer<QObject>> &owners()
{
    static QHash<const QObject *, QPointer<QObject>> table;
    return table;
}

// With create false a missing list stays missing, so plain look-ups add no hidden child to the
// owner.
OwnedComponents *ownedBy(const QObject *owner, bool create)
{
    OwnedComponents *list = ownedLists().value(owner);
    if (!list && create)
        list = new OwnedComponents(const_cast<QObject *>(owner));
    return list;
}

} // namespace

namespace Owner {

void SetOwner(QObject *component, QObject *owner)
{
    QObject *previous = OwnerOf(component);
    if (previous == owner)
        return;
    // Leaves the old owner first; otherwise that owner would still find the component by name and
    // delete it with itself.
    if (previous) {
        if (OwnedComponents *list = ownedBy(previous, false))
            list->remove(component);
    }
    if (!owner) {
        owners().remove(component);
        return;
    }
    // A component already in the table has its clean-up connected, so a change of owner does not
    // connect it again.
    if (!owners().contains(component))
        QObject::connect(component, &QObject::destroyed, [component] { owners().remove(component); });
    owners().insert(component, owner);
    ownedBy(owner, true)->add(component);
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
    const OwnedComponents *list = ownedBy(owner, false);
    return list ? list->find(name) : nullptr;
}

QString UniqueName(const QObject *owner, const QString &stem)
{
    OwnedComponents *list = ownedBy(owner, false);
    if (!list)
        return stem + u'1';
    // A reference into the list's table, so the steps below are remembered and the next search for
    // this stem starts where this one ended. The number is not reserved: two calls with no
    // component named in between give the same answer.
    int &number = list->firstCandidate(stem);
    while (list->carries(stem + QString::number(number)))
        ++number;
    return stem + QString::number(number);
}

} // namespace Owner
