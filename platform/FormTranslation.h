#pragma once

#include <QString>

struct QMetaObject;

// The texts a person reads: a class names its translated string properties, each with its own
// Q_CLASSINFO("Translated", "Caption"), and the reader looks their values up in the installed translations
// as it sets them. Such a text's context is the definition's root name ("MainForm") and its disambiguation
// the component's name and the property's path ("PowerPanel.Lines"); without a translation it stays as written.
bool IsTranslatedProperty(const QMetaObject *meta, const char *property);
QString TranslateDefinitionText(const QString &definition, const QString &text, const QString &place);
