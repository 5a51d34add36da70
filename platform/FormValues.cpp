#include "platform/FormValues.h"

#include "platform/Echo.h"
#include "platform/Events.h"
#include "platform/Form.h"
#include "platform/FormLexer.h"
#include "platform/FormPasses.h"
#include "platform/FormTranslation.h"
#include "platform/Picture.h"
#include "platform/Types.h"

#include <QHash>
#include <QStringList>
#include <QVariant>

#include <climits>
#include <optional>
#include <utility>

namespace {

// X11 keeps coordinates in 16 signed bits.
constexpr qint64 MaxCoordinate = 32767;
// A file name longer than file systems take cannot name a picture.
constexpr qsizetype MaxPictureName = 255;

struct ValueContext
{
    FormTokens &tokens;
    FormBuild &build;
    const FormValueTarget &target;

    const FormToken &token() const { return tokens.Current(); }
    [[noreturn]] void fail(const QString &fault) const { tokens.Fail(target.line, fault); }
    [[noreturn]] void badValue(const QString &expected) const
    {
        fail(QStringLiteral("bad value for %1: expected %2, found %3")
                 .arg(Echo(target.path), expected, tokens.Describe()));
    }
};

// The value to write, or none where the reader has put it in place itself or kept it for later.
using ValueReader = std::optional<QVariant> (*)(ValueContext &);

// Whole numbers stay within the window system's coordinates, so that a component can add a few of them
// without overflow, unless the class declares another range for the property (see FormReader.h).
std::pair<qint64, qint64> valueRange(const QObject *object, const QMetaProperty &property)
{
    const QMetaObject *meta = object->metaObject();
    const int index = meta->indexOfClassInfo(QByteArray(property.name()) + " range");
    if (index >= 0) {
        const QList<QByteArray> ends = QByteArray(meta->classInfo(index).value()).split('.');
        bool lowOk = false, highOk = false;
        if (ends.size() == 3 && ends.at(1).isEmpty()) {
            const int lowest = ends.at(0).toInt(&lowOk);
            const int highest = ends.at(2).toInt(&highOk);
            if (lowOk && highOk)
                return {lowest, highest};
        }
        qWarning("%s: bad range for %s: %s", meta->className(), property.name(), meta->classInfo(index).value());
    }
    return {-MaxCoordinate, MaxCoordinate};
}

// A text a person reads is looked up in the translations at once, under the definition's name and the
// component's property ("PowerPanel.Lines"), so that the same words in two places may be put differently.
QString translated(const ValueContext &context, const QString &text)
{
    const FormValueTarget &target = context.target;
    if (text.isEmpty() || !IsTranslatedProperty(target.object->metaObject(), target.property.name()))
        return text;
    return TranslateDefinitionText(context.build.root->objectName(), text,
                                   target.component->objectName() + u'.' + target.path);
}

// Pictures are loaded into the one the object holds, by file name from the definition's folder.
std::optional<QVariant> readPicture(ValueContext &context)
{
    const FormValueTarget &target = context.target;
    if (context.token().kind != FormToken::String)
        context.badValue(QStringLiteral("a picture file name in quotes"));
    const QString fileName = context.tokens.ReadString();
    auto *picture = target.property.read(target.object).value<TPicture *>();
    if (!picture || fileName.contains(u'/') || fileName.contains(u'\\') || fileName.startsWith(u'.') ||
        fileName.size() > MaxPictureName)
        context.fail(QStringLiteral("bad picture name \"%1\" for %2").arg(Echo(fileName), Echo(target.path)));
    try {
        picture->LoadFromFile(context.build.pictureFolder + u'/' + fileName);
    } catch (const EInvalidGraphic &error) {
        // The message names the file, whose name is short; it is escaped whole.
        context.fail(QStringLiteral("bad picture for %1: %2").arg(Echo(target.path), Echo(error.Message(), INT_MAX)));
    }
    return std::nullopt;
}

// An event is bound to the public method of that name on the window whose parameters fit it.
std::optional<QVariant> readEvent(ValueContext &context)
{
    TForm *root = context.build.root;
    if (context.token().kind != FormToken::Identifier)
        context.badValue(QStringLiteral("the name of a method of %1").arg(Echo(root->objectName())));
    const EventBinder &binder = *FindEventBinder(context.target.property.metaType());
    const QString methodName = context.token().text;
    context.tokens.Advance();
    const QMetaObject *meta = root->metaObject();
    bool found = false;
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal ||
            QLatin1String(method.name()) != methodName)
            continue;
        found = true;
        QVariant event;
        if (binder(event, root, method))
            return event;
    }
    const QString path = Echo(context.target.path);
    if (found)
        context.fail(QStringLiteral("%1 of %2 cannot handle %3").arg(Echo(methodName), Echo(root->objectName()), path));
    context.fail(QStringLiteral("unknown method %1 for %2").arg(Echo(methodName), path));
}

std::optional<QVariant> readSet(ValueContext &context)
{
    FormTokens &tokens = context.tokens;
    const FormValueTarget &target = context.target;
    if (!tokens.IsSymbol("["))
        context.badValue(QStringLiteral("a set such as [a, b]"));
    tokens.Advance();
    QStringList keys;
    while (!tokens.IsSymbol("]")) {
        if (!keys.isEmpty())
            tokens.ExpectSymbol(",");
        keys.append(tokens.ExpectIdentifier(QStringLiteral("a set member")));
    }
    tokens.Advance();
    bool ok = true;
    const int flags = keys.isEmpty() ? 0 : target.property.enumerator().keysToValue(keys.join(u'|').toLatin1(), &ok);
    if (!ok)
        context.fail(
            QStringLiteral("bad value for %1: [%2]").arg(Echo(target.path), Echo(keys.join(QStringLiteral(", ")))));
    return QVariant(target.property.metaType(), &flags);
}

std::optional<QVariant> readEnumeration(ValueContext &context)
{
    const QMetaType type = context.target.property.metaType();
    const auto expected = QStringLiteral("one of the names of %1").arg(QLatin1String(type.name()));
    if (context.token().kind != FormToken::Identifier)
        context.badValue(expected);
    bool ok = false;
    const int number = context.target.property.enumerator().keyToValue(context.token().text.toLatin1(), &ok);
    if (!ok)
        context.badValue(expected);
    context.tokens.Advance();
    return QVariant(type, &number);
}

std::optional<QVariant> readBoolean(ValueContext &context)
{
    bool value = false;
    if (context.tokens.IsKeyword("True"))
        value = true;
    else if (!context.tokens.IsKeyword("False"))
        context.badValue(QStringLiteral("True or False"));
    context.tokens.Advance();
    return value;
}

std::optional<QVariant> readInteger(ValueContext &context)
{
    const FormToken &token = context.token();
    if (token.kind != FormToken::Integer)
        context.badValue(QStringLiteral("a whole number"));
    const auto [lowest, highest] = valueRange(context.target.object, context.target.property);
    if (token.integer < lowest || token.integer > highest)
        context.fail(QStringLiteral("bad value for %1: %2 is outside %3..%4")
                         .arg(Echo(context.target.path), EchoBytes(token.raw))
                         .arg(lowest)
                         .arg(highest));
    const int value = int(token.integer);
    context.tokens.Advance();
    return value;
}

std::optional<QVariant> readText(ValueContext &context)
{
    if (context.token().kind != FormToken::String)
        context.badValue(QStringLiteral("a string in quotes"));
    return translated(context, context.tokens.ReadString());
}

std::optional<QVariant> readTextList(ValueContext &context)
{
    FormTokens &tokens = context.tokens;
    if (!tokens.IsSymbol("("))
        context.badValue(QStringLiteral("a list of strings in parentheses"));
    tokens.Advance();
    QStringList lines;
    while (tokens.Current().kind == FormToken::String)
        lines.append(translated(context, tokens.ReadString()));
    tokens.ExpectSymbol(")");
    return lines;
}

// A colour by name, or by its 32 bits as a number, signed or not: a system colour's high bit may be written either way.
std::optional<QVariant> readColour(ValueContext &context)
{
    const FormToken &token = context.token();
    std::optional<TColor> color;
    if (token.kind == FormToken::Identifier)
        color = ColorFromName(token.text);
    else if (token.kind == FormToken::Integer && token.integer >= INT_MIN && token.integer <= UINT_MAX)
        color = TColor{quint32(token.integer)};
    if (!color)
        context.badValue(QStringLiteral("a colour"));
    context.tokens.Advance();
    return QVariant::fromValue(*color);
}

// A component may be named before it is made; the name is looked up once the whole definition is read.
std::optional<QVariant> readReference(ValueContext &context)
{
    const FormToken &token = context.token();
    if (token.kind != FormToken::Identifier || token.text.contains(u'.'))
        context.badValue(QStringLiteral("the name of a component"));
    const FormValueTarget &target = context.target;
    context.build.references.push_back({target.object, target.property, token.text, target.line});
    context.tokens.Advance();
    return std::nullopt;
}

struct ValueKind
{
    ValueReader read;
    // Put into what the property already holds, so the property itself need not be writable.
    bool intoHeldObject = false;
};

// The value types read by their exact type, then the families of types (any event, set, enumeration or
// component), asked in turn.
const ValueKind *findValueKind(const QMetaProperty &property)
{
    static const QHash<int, ValueKind> exactTypes = {
        {QMetaType::fromType<TPicture *>().id(), {readPicture, true}},
        {QMetaType::fromType<bool>().id(), {readBoolean}},
        {QMetaType::fromType<int>().id(), {readInteger}},
        {QMetaType::fromType<QString>().id(), {readText}},
        {QMetaType::fromType<QStringList>().id(), {readTextList}},
        {QMetaType::fromType<TColor>().id(), {readColour}},
    };
    static const std::pair<bool (*)(const QMetaProperty &), ValueKind> families[] = {
        {[](const QMetaProperty &p) { return FindEventBinder(p.metaType()) != nullptr; }, {readEvent}},
        {[](const QMetaProperty &p) { return p.isFlagType(); }, {readSet}},
        {[](const QMetaProperty &p) { return p.isEnumType(); }, {readEnumeration}},
        {[](const QMetaProperty &p) { return bool(p.metaType().flags() & QMetaType::PointerToQObject); },
         {readReference}},
    };
    if (const auto exact = exactTypes.constFind(property.metaType().id()); exact != exactTypes.constEnd())
        return &*exact;
    for (const auto &[matches, kind] : families)
        if (matches(property))
            return &kind;
    return nullptr;
}

} // namespace

void ReadPropertyValue(FormTokens &tokens, FormBuild &build, const FormValueTarget &target)
{
    const ValueKind *kind = findValueKind(target.property);
    if (!(kind && kind->intoHeldObject) && !target.property.isWritable())
        tokens.Fail(target.line, QStringLiteral("property %1 cannot be set").arg(Echo(target.path)));
    if (!kind)
        tokens.Fail(target.line, QStringLiteral("property %1 cannot be set from a definition").arg(Echo(target.path)));
    ValueContext context{tokens, build, target};
    const std::optional<QVariant> value = kind->read(context);
    if (value && !target.property.write(target.object, *value))
        tokens.Fail(target.line, QStringLiteral("bad value for %1").arg(Echo(target.path)));
}
