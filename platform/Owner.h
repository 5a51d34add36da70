#pragma once

#include <QList>
#include <QString>

class QObject;

// Components have an owner besides their Qt parent: the owner answers name look-ups among its
// components and destroys them with itself, also those that live elsewhere (a top-level popup).
namespace Owner {

void SetOwner(QObject *component, QObject *owner);
QObject *OwnerOf(const QObject *component);

// The owner's live components in the order they were given to it.
QList<QObject *> Components(const QObject *owner);
QObject *FindComponent(const QObject *owner, const QString &name);

// stem followed by the smallest number from 1 that no component of the owner carries yet.
QString UniqueName(const QObject *owner, const QString &stem);

} // namespace Owner
