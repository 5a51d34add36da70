#pragma once

#include <QObject>

class QMenuBar;
class TMenuItem;

// A window's menu bar as a component: its root item holds the top-level entries.
class TMainMenu : public QObject
{
    Q_OBJECT
public:
    explicit TMainMenu(QObject *owner = nullptr);
    ~TMainMenu() override;

    TMenuItem *Items() const { return items_; }

    // The form shows the menu in its menu bar.
    void AttachTo(QMenuBar *bar);

private:
    TMenuItem *items_;
};
