#include "platform/FormTranslation.h"

#include <QCoreApplication>
#include <QMetaClassInfo>
#include <QMetaObject>

bool IsTranslatedProperty(const QMetaObject *meta, const char *property)
{
    // Every class on the way up names its own texts; QMetaObject counts its bases' class information too.
    for (int i = 0; i < meta->classInfoCount(); ++i) {
        const QMetaClassInfo info = meta->classInfo(i);
        if (qstrcmp(info.name(), "Translated") != 0)
            continue;
        const QList<QByteArray> names = QByteArray(info.value()).split(' ');
        if (names.contains(QByteArray(property)))
            return true;
    }
    return false;
}

QString TranslateDefinitionText(const QString &definition, const QString &text, const QString &place)
{
    const QByteArray source = text.toUtf8();
    const QString found =
        QCoreApplication::translate(definition.toUtf8().constData(), source.constData(), place.toUtf8().constData());
    // Without a translation the text stays as written, also where the look-up's C string ends early (at a NUL).
    return found == QString::fromUtf8(source.constData()) ? text : found;
}
