#pragma once

#include <QMetaProperty>
#include <QString>

class FormTokens;
struct FormBuild;
class QObject;

// Where a value of the definition goes: a property of the object, named by its path as written ("Font.Style")
// on the line of a component.
struct FormValueTarget
{
    QObject *object;
    QMetaProperty property;
    QString path;
    int line;
    const QObject *component;
};

// Reads the value the tokens stand at, as the property's type wants it, and sets it; a reference to a component
// is kept in the build for when every component is made.
void ReadPropertyValue(FormTokens &tokens, FormBuild &build, const FormValueTarget &target);
