// Menu items as a user sees and chooses them: a check mark only while an item is checked, and choosing an item
// leaves its mark to the click handler, which reads Checked() to decide what the choice does.
#include "platform/MenuItem.h"

#include <QAction>
#include <QImage>
#include <QMenu>
#include <QTest>

class TestMenuItem : public QObject
{
    Q_OBJECT
private slots:
    void uncheckedItemLooksLikeOneNeverChecked()
    {
        QMenu menu;
        TMenuItem root;
        root.SetContainer(&menu);
        QList<TMenuItem *> items;
        for (int i = 0; i < 5; ++i) {
            auto *item = new TMenuItem(&root);
            item->SetCaption(QStringLiteral("DC &Power"));
            root.Add(item);
            items << item;
        }
        // The menu's frame crosses the first and the last item: the ones compared lie between others.
        TMenuItem *never = items.at(1);
        TMenuItem *uncheckedAgain = items.at(2);
        TMenuItem *checked = items.at(3);
        uncheckedAgain->SetChecked(true);
        uncheckedAgain->SetChecked(false);
        checked->SetChecked(true);

        QVERIFY(!uncheckedAgain->Checked());
        QVERIFY(checked->Checked());
        const QImage picture = menu.grab().toImage();
        const auto look = [&](TMenuItem *item) { return picture.copy(menu.actionGeometry(item->Action())); };
        QVERIFY(!look(never).isNull());
        QCOMPARE(look(uncheckedAgain), look(never));
        QVERIFY(look(checked) != look(never));
        QCOMPARE(uncheckedAgain->Action()->isCheckable(), never->Action()->isCheckable());
    }

    void choosingLeavesTheMarkToTheHandler_data()
    {
        QTest::addColumn<bool>("checked");
        QTest::newRow("unchecked") << false;
        QTest::newRow("checked") << true;
    }

    void choosingLeavesTheMarkToTheHandler()
    {
        QFETCH(bool, checked);
        TMenuItem item;
        item.SetChecked(true);
        item.SetChecked(checked);
        QList<bool> seen;
        item.SetOnClick(TNotifyEvent{[&](QObject *) { seen << item.Checked(); }, QStringLiteral("record")});
        item.Action()->trigger();
        QCOMPARE(seen, QList<bool>{checked});
        QCOMPARE(item.Checked(), checked);
    }
};

QTEST_MAIN(TestMenuItem)
#include "tst_menuitem.moc"
