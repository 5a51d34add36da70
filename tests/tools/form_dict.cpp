// Writes the fuzzing dictionary of the form reader: the syntax tokens kept by hand, then every word a definition may
// use as this build has them, taken from the class registry and the classes' meta-objects: the class names, the
// properties our classes publish (and those of the objects they hold, as in "Font.Name"), the names of their
// enumerations and sets, the colours, the main window's name and handlers and the pictures among the program's
// resources. A class or property added to the program joins the dictionary by itself.
//
//   form_dict <syntax tokens> <dictionary to write>     (the build runs it for the fuzz targets)

#include "app/MainForm.h"
#include "controls/SetupCtrls.h"
#include "platform/FormReader.h"
#include "platform/Picture.h"
#include "platform/Types.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QSet>

#include <cstdio>
#include <memory>

namespace {

// How deep properties that hold objects are followed ("Font.Name" is one step).
constexpr int MaxDepth = 2;

// The properties a class of ours declares, down to the first of Qt's classes: Qt's own (geometry, palette) lead
// into Qt, not into the reader or our components.
void addProperties(const QObject *object, const QString &prefix, int depth, QSet<QString> &words)
{
    for (const QMetaObject *meta = object->metaObject(); meta && !QByteArray(meta->className()).startsWith('Q');
         meta = meta->superClass()) {
        for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i) {
            const QMetaProperty property = meta->property(i);
            const QString name = prefix + QLatin1String(property.name());
            words.insert(name);
            if (property.isEnumType()) {
                const QMetaEnum enumerator = property.enumerator();
                for (int k = 0; k < enumerator.keyCount(); ++k)
                    words.insert(QLatin1String(enumerator.key(k)));
            }
            if (depth < MaxDepth && (property.metaType().flags() & QMetaType::PointerToQObject))
                if (const QObject *inner = property.read(object).value<QObject *>(); inner && inner->parent() == object)
                    addProperties(inner, name + u'.', depth + 1, words);
        }
    }
}

// A line of a libFuzzer dictionary: the word in quotes, with quotes, backslashes and other bytes escaped.
QByteArray entry(const QString &word)
{
    QByteArray line = "\"";
    for (const char c : word.toUtf8()) {
        const auto byte = uchar(c);
        if (c == '"' || c == '\\')
            line += '\\' + QByteArray(1, c);
        else if (byte < 0x20 || byte >= 0x7f)
            line += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            line += c;
    }
    return line + "\"\n";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: form_dict <syntax tokens> <dictionary to write>\n");
        return 2;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    RegisterSetupControls();
    QApplication application(argc, argv);

    QFile syntax(QString::fromLocal8Bit(argv[1]));
    if (!syntax.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "form_dict: %s: %s\n", argv[1], qPrintable(syntax.errorString()));
        return 1;
    }
    const QByteArray handKept = syntax.readAll();

    QSet<QString> words;
    {
        // Components made by the registry, as the reader makes them, owned by the window.
        const auto form = std::make_unique<TMainForm>();
        words.insert(QLatin1String(form->metaObject()->className()));
        // The window's own name, which references may name too, as its definition gives it.
        try {
            ReadFormFile(form.get(), TMainForm::DefinitionFile);
        } catch (const EFormError &error) {
            std::fprintf(stderr, "form_dict: %s\n", qPrintable(error.Message()));
            return 1;
        }
        words.insert(form->objectName());
        addProperties(form.get(), QString(), 0, words);
        // The handlers a definition may bind: the window's own public methods.
        const QMetaObject *meta = form->metaObject();
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.access() == QMetaMethod::Public && method.methodType() != QMetaMethod::Signal)
                words.insert(QLatin1String(method.name()));
        }
        for (const QString &className : RegisteredComponentClasses()) {
            words.insert(className);
            QObject *component = RegisteredComponentFactory(className)(form.get());
            addProperties(component, QString(), 0, words);
            delete component;
        }
    }
    for (const QString &colour : ColorNames())
        words.insert(colour);
    // The pictures a definition read from the resources can name, in quotes.
    for (QDirIterator it(QStringLiteral(":/"), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo file(it.next());
        if (TPicture::IsRegistered(file.suffix()) && !file.completeBaseName().endsWith(QLatin1String("@2x")))
            words.insert(u'"' + file.fileName() + u'"');
    }

    QList<QString> sorted(words.cbegin(), words.cend());
    sorted.sort();
    QByteArray dictionary =
        "# Written by form_dict; the first entries are " + QFileInfo(syntax).fileName().toUtf8() + "'s.\n" + handKept;
    if (!dictionary.endsWith('\n'))
        dictionary += '\n';
    for (const QString &word : std::as_const(sorted))
        if (!handKept.contains(entry(word)))
            dictionary += entry(word);

    QFile output(QString::fromLocal8Bit(argv[2]));
    if (!output.open(QIODevice::WriteOnly) || output.write(dictionary) != dictionary.size()) {
        std::fprintf(stderr, "form_dict: %s: %s\n", argv[2], qPrintable(output.errorString()));
        return 1;
    }
    return 0;
}
