// Owners and their components: name look-ups and the smallest free numbered name follow every change of a
// component's name, owner or life.
#include "platform/Owner.h"

#include <QObject>
#include <QPointer>
#include <QTest>

#include <memory>

namespace {

QObject *component(QObject *owner, const QString &name)
{
    auto *made = new QObject;
    made->setObjectName(name);
    Owner::SetOwner(made, owner);
    return made;
}

} // namespace

class TestOwner : public QObject
{
    Q_OBJECT
private slots:
    void findsComponentsByName()
    {
        QObject owner, other;
        QObject *first = component(&owner, QStringLiteral("Button1"));
        QObject *second = component(&owner, QStringLiteral("Label1"));
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("BUTTON1")), first);
        QCOMPARE(Owner::FindComponent(&owner, QString()), nullptr);

        // A rename moves the component to its new name.
        first->setObjectName(QStringLiteral("Button2"));
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("Button1")), nullptr);
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("button2")), first);

        // Of two with one name, the one given to the owner first is found, whatever order the names came in.
        second->setObjectName(QStringLiteral("Button2"));
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("Button2")), first);
        first->setObjectName(QStringLiteral("Other"));
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("Button2")), second);
        first->setObjectName(QStringLiteral("Button2"));
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("Button2")), first);

        // Given to another owner, it is found there and no longer here.
        Owner::SetOwner(first, &other);
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("Button2")), second);
        QCOMPARE(Owner::FindComponent(&other, QStringLiteral("Button2")), first);
        first->setObjectName(QStringLiteral("Moved"));
        QCOMPARE(Owner::FindComponent(&other, QStringLiteral("Moved")), first);
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("Moved")), nullptr);

        delete second;
        QCOMPARE(Owner::FindComponent(&owner, QStringLiteral("Button2")), nullptr);
        QCOMPARE(Owner::Components(&owner), QList<QObject *>());
        QCOMPARE(Owner::Components(&other), QList<QObject *>({first}));
    }

    void uniqueNamesTakeTheSmallestFreeNumber()
    {
        QObject owner;
        QCOMPARE(Owner::UniqueName(&owner, QStringLiteral("Item")), QStringLiteral("Item1"));
        QList<QObject *> items;
        for (int i = 1; i <= 12; ++i)
            items << component(&owner, QStringLiteral("Item%1").arg(i));
        QCOMPARE(Owner::UniqueName(&owner, QStringLiteral("Item")), QStringLiteral("Item13"));
        QCOMPARE(Owner::UniqueName(&owner, QStringLiteral("ITEM1")), QStringLiteral("ITEM13"));

        // "Item11" is Item + 11 and Item1 + 1: going, it frees a number of both.
        delete items.takeAt(10);
        QCOMPARE(Owner::UniqueName(&owner, QStringLiteral("Item")), QStringLiteral("Item11"));
        QCOMPARE(Owner::UniqueName(&owner, QStringLiteral("Item1")), QStringLiteral("Item11"));
        items[1]->setObjectName(QStringLiteral("Renamed"));
        QCOMPARE(Owner::UniqueName(&owner, QStringLiteral("item")), QStringLiteral("item2"));
        Owner::SetOwner(items[0], nullptr);
        QCOMPARE(Owner::UniqueName(&owner, QStringLiteral("Item")), QStringLiteral("Item1"));
        delete items[0];

        // Taking a free name fills it; the next one is found after it.
        component(&owner, QStringLiteral("item1"));
        component(&owner, QStringLiteral("Item2"));
        QCOMPARE(Owner::UniqueName(&owner, QStringLiteral("Item")), QStringLiteral("Item11"));
    }

    // Components that live outside the owner's tree go with the owner.
    void ownerDestroysItsComponents()
    {
        auto owner = std::make_unique<QObject>();
        QPointer<QObject> outside = component(owner.get(), QStringLiteral("Outside"));
        QPointer<QObject> inside = component(owner.get(), QStringLiteral("Inside"));
        inside->setParent(owner.get());
        owner.reset();
        QVERIFY(!outside && !inside);
    }
};

QTEST_MAIN(TestOwner)
#include "tst_owner.moc"
