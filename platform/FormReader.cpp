#include "platform/FormReader.h"

#include "platform/Echo.h"
#include "platform/Events.h"
#include "platform/Form.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/Picture.h"
#include "platform/RegularFile.h"
#include "platform/Types.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

EFormError::EFormError(const QString &source, int line, const QString &fault)
    : std::runtime_error(QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(fault).toStdString()),
      source_(source), line_(line), fault_(fault),
      message_(QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(fault))
{
}

namespace {

QHash<QString, ComponentFactory> &componentClasses()
{
    static QHash<QString, ComponentFactory> classes;
    return classes;
}

QSet<const QObject *> &loadingComponents()
{
    static QSet<const QObject *> loading;
    return loading;
}

// Deep enough for any real window, shallow enough that hostile input cannot exhaust the stack.
constexpr int MaxNesting = 64;
// X11 keeps coordinates in 16 signed bits.
constexpr qint64 MaxCoordinate = 32767;
// A file name longer than file systems take cannot name a picture.
constexpr qsizetype MaxPictureName = 255;

struct Token
{
    enum Kind
    {
        End,
        Identifier,
        Integer,
        String,
        Symbol
    };
    Kind kind = End;
    QString text;
    QByteArray raw; // as written, for an error to echo
    qint64 integer = 0;
    int line = 1;
};

// Reads the definition's bytes as UTF-8. A line ends with CR, LF or CR LF.
class Lexer
{
public:
    explicit Lexer(const QByteArray &text) : text_(text) {}

    Token next()
    {
        skipBlanks();
        Token token;
        token.line = line_;
        if (pos_ >= text_.size())
            return token;
        const Utf8Character c = DecodeUtf8(text_, pos_);
        const qsizetype start = pos_;
        if (c.valid && (QChar::isLetter(c.code) || c.code == u'_')) {
            while (pos_ < text_.size()) {
                const Utf8Character next = DecodeUtf8(text_, pos_);
                if (!next.valid || !(QChar::isLetterOrNumber(next.code) || next.code == u'_' || next.code == u'.'))
                    break;
                pos_ += next.length;
            }
            token.kind = Token::Identifier;
            token.raw = text_.mid(start, pos_ - start);
            token.text = QString::fromUtf8(token.raw);
            return token;
        }
        if (c.valid && (QChar::isDigit(c.code) || c.code == u'-' || c.code == u'$'))
            return number(token);
        if (c.code == u'"')
            return string(token);
        if (c.valid && QStringView(u"=:[](),+").contains(QChar(c.code))) {
            ++pos_;
            token.kind = Token::Symbol;
            token.text = QChar(c.code);
            token.raw = token.text.toLatin1();
            return token;
        }
        throw EFormError(QString(), line_,
                         QStringLiteral("unexpected character '%1'").arg(EchoBytes(text_.mid(pos_, c.length))));
    }

private:
    // Steps over a line end at the position, if there is one.
    bool skipLineEnd()
    {
        if (text_.at(pos_) == '\r') {
            ++pos_;
            if (pos_ < text_.size() && text_.at(pos_) == '\n')
                ++pos_;
        } else if (text_.at(pos_) == '\n') {
            ++pos_;
        } else {
            return false;
        }
        ++line_;
        return true;
    }

    void skipBlanks()
    {
        while (pos_ < text_.size()) {
            if (skipLineEnd())
                continue;
            const Utf8Character c = DecodeUtf8(text_, pos_);
            if (c.valid && QChar::isSpace(c.code)) {
                pos_ += c.length;
            } else if (c.code == u'#') {
                while (pos_ < text_.size() && text_.at(pos_) != '\n' && text_.at(pos_) != '\r')
                    ++pos_;
            } else {
                break;
            }
        }
    }

    Token number(Token &token)
    {
        const qsizetype start = pos_;
        bool negative = false;
        if (text_.at(pos_) == '-') {
            negative = true;
            ++pos_;
        }
        int base = 10;
        if (pos_ < text_.size() && text_.at(pos_) == '$') {
            base = 16;
            ++pos_;
        }
        const qsizetype digitsStart = pos_;
        while (pos_ < text_.size()) {
            const Utf8Character next = DecodeUtf8(text_, pos_);
            if (!next.valid || !QChar::isLetterOrNumber(next.code))
                break;
            pos_ += next.length;
        }
        token.raw = text_.mid(start, pos_ - start);
        bool ok = false;
        const qint64 magnitude = text_.mid(digitsStart, pos_ - digitsStart).toLongLong(&ok, base);
        if (!ok || digitsStart == pos_)
            throw EFormError(QString(), line_, QStringLiteral("bad number \"%1\"").arg(EchoBytes(token.raw)));
        token.kind = Token::Integer;
        token.integer = negative ? -magnitude : magnitude;
        token.text = QString::fromUtf8(token.raw);
        return token;
    }

    Token string(Token &token)
    {
        const qsizetype start = pos_++;
        QByteArray value;
        bool valid = true;
        while (true) {
            if (pos_ >= text_.size() || text_.at(pos_) == '\n' || text_.at(pos_) == '\r')
                throw EFormError(QString(), line_, QStringLiteral("unterminated string"));
            const Utf8Character c = DecodeUtf8(text_, pos_);
            valid = valid && c.valid;
            if (c.code == u'"' && c.valid)
                break;
            if (c.code != u'\\' || !c.valid) {
                value += text_.mid(pos_, c.length);
                pos_ += c.length;
                continue;
            }
            ++pos_;
            if (pos_ >= text_.size())
                throw EFormError(QString(), line_, QStringLiteral("unterminated string"));
            const char escaped = text_.at(pos_++);
            if (escaped == 'n')
                value += '\n';
            else if (escaped == 't')
                value += '\t';
            else if (escaped == '"' || escaped == '\\')
                value += escaped;
            else
                throw EFormError(QString(), line_,
                                 QStringLiteral("unknown escape \\%1 in string")
                                     .arg(EchoBytes(text_.mid(pos_ - 1, DecodeUtf8(text_, pos_ - 1).length))));
        }
        ++pos_;
        token.raw = text_.mid(start, pos_ - start);
        // Not a silent replacement character: the text would not be what its maker wrote.
        if (!valid)
            throw EFormError(QString(), line_, QStringLiteral("string is not UTF-8: \"%1\"").arg(EchoBytes(value)));
        token.kind = Token::String;
        token.text = QString::fromUtf8(value);
        return token;
    }

    QByteArray text_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

class Reader
{
public:
    Reader(TForm *root, const QByteArray &text, const QString &sourceName, const QString &pictureFolder,
           TUnboundFields unboundFields)
        : root_(root), lexer_(text), source_(sourceName), pictureFolder_(pictureFolder), unboundFields_(unboundFields)
    {
    }

    void read()
    {
        try {
            advance();
            readRootObject();
            resolveReferences();
            checkReferenceCycles();
            assignFields();
            if (unboundFields_ == TUnboundFields::Refused)
                checkFieldsBound();
            applyTabOrder();
        } catch (...) {
            restoreRoot();
            removeCreated();
            throw;
        }
        for (QObject *component : std::as_const(created_))
            loadingComponents().remove(component);
        loadingComponents().remove(root_);
        for (QObject *component : std::as_const(created_))
            if (auto *handler = dynamic_cast<TLoadedHandler *>(component))
                handler->Loaded();
        if (auto *handler = dynamic_cast<TLoadedHandler *>(root_))
            handler->Loaded();
    }

private:
    struct PendingReference
    {
        QPointer<QObject> object;
        QMetaProperty property;
        QString name;
        int line;
        QObject *target = nullptr;
    };

    // One control holding another (no reference), or naming it by a reference.
    struct Link
    {
        QWidget *to;
        const PendingReference *reference;
    };

    [[noreturn]] void fail(int line, const QString &fault) { throw EFormError(source_, line, fault); }
    [[noreturn]] void fail(const QString &fault) { fail(token_.line, fault); }

    void advance()
    {
        try {
            token_ = lexer_.next();
        } catch (const EFormError &error) {
            fail(error.Line(), error.Fault());
        }
    }

    bool isSymbol(const char *symbol) const
    {
        return token_.kind == Token::Symbol && token_.text == QLatin1String(symbol);
    }
    bool isKeyword(const char *word) const
    {
        return token_.kind == Token::Identifier && token_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
    }

    void expectSymbol(const char *symbol)
    {
        if (!isSymbol(symbol))
            fail(QStringLiteral("expected '%1' but found %2").arg(QLatin1String(symbol), describe()));
        advance();
    }

    QString expectIdentifier(const QString &what)
    {
        if (token_.kind != Token::Identifier || token_.text.contains(u'.'))
            fail(QStringLiteral("expected %1 but found %2").arg(what, describe()));
        const QString text = token_.text;
        advance();
        return text;
    }

    QString describe() const
    {
        switch (token_.kind) {
        case Token::End:
            return QStringLiteral("the end of the definition");
        case Token::String:
            return QStringLiteral("a string");
        case Token::Integer:
            return QStringLiteral("the number %1").arg(EchoBytes(token_.raw));
        default:
            return QStringLiteral("\"%1\"").arg(EchoBytes(token_.raw));
        }
    }

    void readRootObject()
    {
        if (!isKeyword("object"))
            fail(QStringLiteral("a definition starts with \"object\", found %1").arg(describe()));
        rootLine_ = token_.line;
        advance();
        const QString name = expectIdentifier(QStringLiteral("a component name"));
        expectSymbol(":");
        const int classLine = token_.line;
        const QString className = expectIdentifier(QStringLiteral("a class name"));
        if (className != QLatin1String(root_->metaObject()->className()))
            fail(classLine, QStringLiteral("the definition is for a %1, not a %2")
                                .arg(Echo(className), QLatin1String(root_->metaObject()->className())));
        rememberRoot();
        root_->setObjectName(name);
        loadingComponents().insert(root_);
        readBody(root_, 1, 1);
        if (token_.kind != Token::End)
            fail(QStringLiteral("unexpected %1 after the last \"end\"").arg(describe()));
    }

    void readBody(QObject *object, int depth, int objectLine)
    {
        while (token_.kind == Token::Identifier && !isKeyword("object") && !isKeyword("end"))
            readProperty(object);
        while (isKeyword("object"))
            readChild(object, depth + 1);
        if (token_.kind == Token::End)
            fail(objectLine, QStringLiteral("\"%1\" is not closed: missing \"end\"").arg(Echo(object->objectName())));
        if (!isKeyword("end")) {
            if (token_.kind == Token::Identifier)
                fail(QStringLiteral("property %1 after the child objects of %2")
                         .arg(describe(), Echo(object->objectName())));
            fail(QStringLiteral("expected a property, \"object\" or \"end\" but found %1").arg(describe()));
        }
        advance();
    }

    void readChild(QObject *parent, int depth)
    {
        const int line = token_.line;
        if (depth > MaxNesting)
            fail(QStringLiteral("objects nested deeper than %1 levels").arg(MaxNesting));
        if (created_.size() >= FormMaxComponents)
            fail(QStringLiteral("more than %1 components").arg(FormMaxComponents));
        advance();
        const QString name = expectIdentifier(QStringLiteral("a component name"));
        expectSymbol(":");
        const int classLine = token_.line;
        const QString className = expectIdentifier(QStringLiteral("a class name"));
        const auto factory = componentClasses().constFind(className);
        if (factory == componentClasses().constEnd())
            fail(classLine, QStringLiteral("unknown class %1").arg(Echo(className)));
        if (Owner::FindComponent(root_, name) || name.compare(root_->objectName(), Qt::CaseInsensitive) == 0)
            fail(line, QStringLiteral("a component named %1 exists already").arg(Echo(name)));

        QObject *component = (*factory)(root_);
        created_.append(component);
        loadingComponents().insert(component);
        component->setObjectName(name);
        Owner::SetOwner(component, root_);
        attach(component, parent, line);
        readBody(component, depth, line);
    }

    void attach(QObject *component, QObject *parent, int line)
    {
        if (auto *widget = qobject_cast<QWidget *>(component)) {
            QWidget *container = nullptr;
            if (auto *form = qobject_cast<TForm *>(parent))
                container = form->ClientWidget();
            else
                container = qobject_cast<QWidget *>(parent);
            if (!container)
                fail(line, QStringLiteral("a %1 cannot hold the control %2")
                               .arg(QLatin1String(parent->metaObject()->className()), Echo(component->objectName())));
            widget->setParent(container);
            return;
        }
        if (auto *item = qobject_cast<TMenuItem *>(component)) {
            if (auto *menu = qobject_cast<TMainMenu *>(parent))
                menu->Items()->Add(item);
            else if (auto *parentItem = qobject_cast<TMenuItem *>(parent))
                parentItem->Add(item);
            else
                fail(line, QStringLiteral("the menu item %1 must lie in a menu").arg(Echo(component->objectName())));
            return;
        }
        if (parent != root_)
            fail(line, QStringLiteral("%1 must lie directly in the form").arg(Echo(component->objectName())));
    }

    void readProperty(QObject *object)
    {
        const int line = token_.line;
        const QString path = token_.text;
        advance();
        expectSymbol("=");

        QObject *target = object;
        const QStringList parts = path.split(u'.');
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const QMetaProperty property = findProperty(target, parts.at(i), line);
            QObject *inner = property.read(target).value<QObject *>();
            if (!(property.metaType().flags() & QMetaType::PointerToQObject) || !inner)
                fail(line, QStringLiteral("%1 has no properties of its own").arg(Echo(parts.at(i))));
            target = inner;
        }
        const QMetaProperty property = findProperty(target, parts.last(), line);
        if (object == root_)
            rememberProperty(target, property);
        setProperty(target, property, path, line, object);
    }

    QMetaProperty findProperty(QObject *object, const QString &name, int line)
    {
        const QMetaObject *meta = object->metaObject();
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        // QObject's own objectName is the component name, set by the object line only.
        if (index < QObject::staticMetaObject.propertyCount())
            fail(line, QStringLiteral("unknown property %1 of %2").arg(Echo(name), QLatin1String(meta->className())));
        return meta->property(index);
    }

    // Whole numbers stay within the window system's coordinates, so that a component can add a few of them
    // without overflow, unless the class declares another range for the property (see the header).
    static std::pair<qint64, qint64> valueRange(const QObject *object, const QMetaProperty &property)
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

    QString readString()
    {
        QString value = token_.text;
        advance();
        while (isSymbol("+")) {
            advance();
            if (token_.kind != Token::String)
                fail(QStringLiteral("expected a string after '+' but found %1").arg(describe()));
            value += token_.text;
            advance();
        }
        return value;
    }

    // A text a person reads is looked up in the translations at once, under the definition's name and the
    // component's property ("PowerPanel.Lines"), so that the same words in two places may be put differently.
    QString translated(const QObject *object, const QMetaProperty &property, const QObject *component,
                       const QString &path, const QString &text) const
    {
        if (text.isEmpty() || !IsTranslatedProperty(object->metaObject(), property.name()))
            return text;
        return TranslateDefinitionText(root_->objectName(), text, component->objectName() + u'.' + path);
    }

    void setProperty(QObject *object, const QMetaProperty &property, const QString &path, int line,
                     const QObject *component)
    {
        const QMetaType type = property.metaType();
        const auto badValue = [&](const QString &expected) {
            fail(line, QStringLiteral("bad value for %1: expected %2, found %3").arg(Echo(path), expected, describe()));
        };

        if (type == QMetaType::fromType<TPicture *>()) {
            if (token_.kind != Token::String)
                badValue(QStringLiteral("a picture file name in quotes"));
            const QString fileName = readString();
            auto *picture = property.read(object).value<TPicture *>();
            if (!picture || fileName.contains(u'/') || fileName.contains(u'\\') || fileName.startsWith(u'.') ||
                fileName.size() > MaxPictureName)
                fail(line, QStringLiteral("bad picture name \"%1\" for %2").arg(Echo(fileName), Echo(path)));
            try {
                picture->LoadFromFile(pictureFolder_ + u'/' + fileName);
            } catch (const EInvalidGraphic &error) {
                // The message names the file, whose name is short; it is escaped whole.
                fail(line, QStringLiteral("bad picture for %1: %2").arg(Echo(path), Echo(error.Message(), INT_MAX)));
            }
            return;
        }
        if (!property.isWritable())
            fail(line, QStringLiteral("property %1 cannot be set").arg(Echo(path)));

        QVariant value;
        if (const EventBinder *binder = FindEventBinder(type)) {
            if (token_.kind != Token::Identifier)
                badValue(QStringLiteral("the name of a method of %1").arg(Echo(root_->objectName())));
            value = bindHandler(*binder, path, line);
        } else if (property.isFlagType()) {
            if (!isSymbol("["))
                badValue(QStringLiteral("a set such as [a, b]"));
            advance();
            QStringList keys;
            while (!isSymbol("]")) {
                if (!keys.isEmpty())
                    expectSymbol(",");
                keys.append(expectIdentifier(QStringLiteral("a set member")));
            }
            advance();
            bool ok = true;
            const int flags = keys.isEmpty() ? 0 : property.enumerator().keysToValue(keys.join(u'|').toLatin1(), &ok);
            if (!ok)
                fail(line,
                     QStringLiteral("bad value for %1: [%2]").arg(Echo(path), Echo(keys.join(QStringLiteral(", ")))));
            value = QVariant(type, &flags);
        } else if (property.isEnumType()) {
            if (token_.kind != Token::Identifier)
                badValue(QStringLiteral("one of the names of %1").arg(QLatin1String(type.name())));
            bool ok = false;
            const int number = property.enumerator().keyToValue(token_.text.toLatin1(), &ok);
            if (!ok)
                badValue(QStringLiteral("one of the names of %1").arg(QLatin1String(type.name())));
            advance();
            value = QVariant(type, &number);
        } else if (type == QMetaType::fromType<bool>()) {
            if (isKeyword("True"))
                value = true;
            else if (isKeyword("False"))
                value = false;
            else
                badValue(QStringLiteral("True or False"));
            advance();
        } else if (type == QMetaType::fromType<int>()) {
            if (token_.kind != Token::Integer)
                badValue(QStringLiteral("a whole number"));
            const auto [lowest, highest] = valueRange(object, property);
            if (token_.integer < lowest || token_.integer > highest)
                fail(line, QStringLiteral("bad value for %1: %2 is outside %3..%4")
                               .arg(Echo(path), EchoBytes(token_.raw))
                               .arg(lowest)
                               .arg(highest));
            value = int(token_.integer);
            advance();
        } else if (type == QMetaType::fromType<QString>()) {
            if (token_.kind != Token::String)
                badValue(QStringLiteral("a string in quotes"));
            value = translated(object, property, component, path, readString());
        } else if (type == QMetaType::fromType<QStringList>()) {
            if (!isSymbol("("))
                badValue(QStringLiteral("a list of strings in parentheses"));
            advance();
            QStringList lines;
            while (token_.kind == Token::String)
                lines.append(translated(object, property, component, path, readString()));
            expectSymbol(")");
            value = lines;
        } else if (type == QMetaType::fromType<TColor>()) {
            std::optional<TColor> color;
            if (token_.kind == Token::Identifier)
                color = ColorFromName(token_.text);
            else if (token_.kind == Token::Integer && token_.integer >= INT_MIN && token_.integer <= UINT_MAX)
                color = TColor{quint32(token_.integer)};
            if (!color)
                badValue(QStringLiteral("a colour"));
            advance();
            value = QVariant::fromValue(*color);
        } else if (type.flags() & QMetaType::PointerToQObject) {
            if (token_.kind != Token::Identifier || token_.text.contains(u'.'))
                badValue(QStringLiteral("the name of a component"));
            references_.push_back({object, property, token_.text, line});
            advance();
            return;
        } else {
            fail(line, QStringLiteral("property %1 cannot be set from a definition").arg(Echo(path)));
        }
        if (!property.write(object, value))
            fail(line, QStringLiteral("bad value for %1").arg(Echo(path)));
    }

    QVariant bindHandler(const EventBinder &binder, const QString &path, int line)
    {
        const QString methodName = token_.text;
        advance();
        const QMetaObject *meta = root_->metaObject();
        bool found = false;
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.access() != QMetaMethod::Public || method.methodType() == QMetaMethod::Signal ||
                QLatin1String(method.name()) != methodName)
                continue;
            found = true;
            QVariant event;
            if (binder(event, root_, method))
                return event;
        }
        if (found)
            fail(line, QStringLiteral("%1 of %2 cannot handle %3")
                           .arg(Echo(methodName), Echo(root_->objectName()), Echo(path)));
        fail(line, QStringLiteral("unknown method %1 for %2").arg(Echo(methodName), Echo(path)));
    }

    void resolveReferences()
    {
        for (PendingReference &reference : references_) {
            QObject *component = Owner::FindComponent(root_, reference.name);
            if (!component && reference.name.compare(root_->objectName(), Qt::CaseInsensitive) == 0)
                component = root_;
            if (!component)
                fail(reference.line, QStringLiteral("unknown component %1 for %2")
                                         .arg(Echo(reference.name), QLatin1String(reference.property.name())));
            const QMetaObject *expected = reference.property.metaType().metaObject();
            if (expected && !component->metaObject()->inherits(expected))
                fail(reference.line,
                     QStringLiteral("%1 is a %2, not a %3 as %4 needs")
                         .arg(Echo(reference.name), QLatin1String(component->metaObject()->className()),
                              QLatin1String(expected->className()), QLatin1String(reference.property.name())));
            if (reference.object == root_)
                rememberProperty(root_, reference.property);
            if (!reference.object || !reference.property.write(reference.object, QVariant::fromValue(component)))
                fail(reference.line, QStringLiteral("cannot set %1 to %2")
                                         .arg(QLatin1String(reference.property.name()), Echo(reference.name)));
            reference.target = component;
        }
    }

    // What a reference names may be taken out of its place: a popup takes its panel, with all the panel holds,
    // and is itself taken along by the control that named the panel. A control that came to hold the very
    // control naming it would destroy itself, so the controls holding one another and the references between
    // them must form no cycle.
    void checkReferenceCycles()
    {
        QHash<QWidget *, QList<Link>> links;
        QList<QWidget *> controls;
        for (const QPointer<QObject> &component : std::as_const(created_)) {
            auto *control = qobject_cast<QWidget *>(component.data());
            if (!control)
                continue;
            controls.append(control);
            if (QWidget *parent = control->parentWidget())
                links[parent].append({control, nullptr});
        }
        for (const PendingReference &reference : references_) {
            auto *from = qobject_cast<QWidget *>(reference.object.data());
            auto *to = qobject_cast<QWidget *>(reference.target);
            // The window itself stays where it is.
            if (from && to && to != root_)
                links[from].append({to, &reference});
        }

        // Depth first, without recursion: reference chains can be as long as the definition.
        enum Mark
        {
            Unseen,
            OnPath,
            Done
        };
        QHash<QWidget *, Mark> marks;
        QHash<QWidget *, qsizetype> pathIndex;
        struct Step
        {
            QWidget *control;
            qsizetype nextLink;
            Link entry;
        };
        std::vector<Step> path;
        for (QWidget *start : std::as_const(controls)) {
            if (marks.value(start) != Unseen)
                continue;
            path.push_back({start, 0, {start, nullptr}});
            marks.insert(start, OnPath);
            pathIndex.insert(start, 0);
            while (!path.empty()) {
                Step &step = path.back();
                const QList<Link> out = links.value(step.control);
                if (step.nextLink == out.size()) {
                    marks.insert(step.control, Done);
                    path.pop_back();
                    continue;
                }
                const Link link = out.at(step.nextLink++);
                const Mark mark = marks.value(link.to);
                if (mark == Unseen) {
                    marks.insert(link.to, OnPath);
                    pathIndex.insert(link.to, qsizetype(path.size()));
                    path.push_back({link.to, 0, link});
                } else if (mark == OnPath) {
                    std::vector<Link> cycle;
                    for (auto i = std::size_t(pathIndex.value(link.to)) + 1; i < path.size(); ++i)
                        cycle.push_back(path[i].entry);
                    cycle.push_back(link);
                    failCycle(cycle);
                }
            }
        }
    }

    // Names the reference of the cycle that comes first in the definition, and the others it needs.
    [[noreturn]] void failCycle(const std::vector<Link> &cycle)
    {
        std::size_t first = cycle.size();
        for (std::size_t i = 0; i < cycle.size(); ++i)
            if (cycle[i].reference && (first == cycle.size() || cycle[i].reference < cycle[first].reference))
                first = i;
        const PendingReference &reference = *cycle[first].reference;
        const QString from = Echo(reference.object->objectName());
        const QString to = Echo(reference.target->objectName());
        QStringList others;
        for (std::size_t k = 1; k < cycle.size(); ++k) {
            const Link &link = cycle[(first + k) % cycle.size()];
            if (link.reference)
                others.append(
                    QStringLiteral("%1 takes %2")
                        .arg(Echo(link.reference->object->objectName()), Echo(link.reference->target->objectName())));
        }
        QString fault = QStringLiteral("%1 names %2 for %3, but %2 contains %1")
                            .arg(from, to, QLatin1String(reference.property.name()));
        constexpr qsizetype ShownTakes = 3;
        if (others.size() > ShownTakes)
            others = others.mid(0, ShownTakes) << QStringLiteral("%1 more").arg(others.size() - ShownTakes);
        if (!others.isEmpty())
            fault += QStringLiteral(" once ") + others.join(QStringLiteral(" and "));
        fail(reference.line, fault);
    }

    // The form's published fields take the components of the same name. TForm's own properties (Font, Menu) are
    // no fields: a component that shares such a name is set there only by a line that says so.
    void assignFields()
    {
        const QMetaObject *meta = root_->metaObject();
        for (QObject *component : std::as_const(created_)) {
            const int index = meta->indexOfProperty(component->objectName().toLatin1().constData());
            if (index < TForm::staticMetaObject.propertyCount())
                continue;
            const QMetaProperty field = meta->property(index);
            const QMetaObject *expected = field.metaType().metaObject();
            if (!(field.metaType().flags() & QMetaType::PointerToQObject) || !expected)
                continue;
            if (!component->metaObject()->inherits(expected))
                fail(1, QStringLiteral("%1 is a %2, but the form keeps it as a %3")
                            .arg(Echo(component->objectName()), QLatin1String(component->metaObject()->className()),
                                 QLatin1String(expected->className())));
            rememberProperty(root_, field);
            field.write(root_, QVariant::fromValue(component));
        }
    }

    // Each field the form declares holds a component once the definition is read; the first empty one is named,
    // on the line of the object whose field it is.
    void checkFieldsBound()
    {
        const QMetaObject *meta = root_->metaObject();
        QStringList unbound;
        for (int i = TForm::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
            const QMetaProperty field = meta->property(i);
            if ((field.metaType().flags() & QMetaType::PointerToQObject) && field.isWritable() &&
                !field.read(root_).value<QObject *>())
                unbound.append(QLatin1String(field.name()));
        }
        if (unbound.isEmpty())
            return;
        QString fault = QStringLiteral("field %1 has no component").arg(unbound.first());
        if (unbound.size() > 1)
            fault += QStringLiteral(", nor have %1 more").arg(unbound.size() - 1);
        fail(rootLine_, fault);
    }

    // Tab goes depth first through the controls, and among the children of one parent by TabOrder, lower first;
    // one without a TabOrder comes after those with one. A subtree moved to another window later keeps its order.
    void applyTabOrder()
    {
        const QSet<QObject *> components(created_.cbegin(), created_.cend());
        QList<QWidget *> order;
        appendInTabOrder(root_->ClientWidget(), components, order);
        QWidget *previous = nullptr;
        for (QWidget *control : std::as_const(order)) {
            if (control->focusPolicy() == Qt::NoFocus)
                continue;
            if (previous)
                QWidget::setTabOrder(previous, control);
            previous = control;
        }
    }

    static void appendInTabOrder(QWidget *parent, const QSet<QObject *> &components, QList<QWidget *> &order)
    {
        QList<QWidget *> children;
        for (QObject *child : parent->children())
            if (auto *widget = qobject_cast<QWidget *>(child); widget && !widget->isWindow())
                children.append(widget);
        const auto tabOrder = [&](QWidget *widget) {
            const QVariant value = components.contains(widget) ? widget->property("TabOrder") : QVariant();
            return value.isValid() && value.toInt() >= 0 ? value.toInt() : INT_MAX;
        };
        std::stable_sort(children.begin(), children.end(),
                         [&](QWidget *a, QWidget *b) { return tabOrder(a) < tabOrder(b); });
        for (QWidget *child : std::as_const(children)) {
            if (components.contains(child))
                order.append(child);
            appendInTabOrder(child, components, order);
        }
    }

    // A definition that fails leaves the window as it found it: every value it set on the window (or on what
    // the window holds, such as its font) is put back, last set first, before the components go.
    void rememberRoot()
    {
        undo_.push_back(
            [root = QPointer<TForm>(root_), name = root_->objectName(), hadMenuBar = bool(root_->menuWidget())] {
                if (!root)
                    return;
                root->setObjectName(name);
                // Showing a menu made the window a menu bar it did not have.
                if (!hadMenuBar && root->menuWidget())
                    root->setMenuWidget(nullptr);
            });
    }

    void rememberProperty(QObject *object, const QMetaProperty &property)
    {
        if (property.metaType() == QMetaType::fromType<TPicture *>()) {
            auto *picture = property.read(object).value<TPicture *>();
            if (!picture)
                return;
            auto copy = std::make_shared<TPicture>();
            copy->Assign(picture);
            undo_.push_back([picture = QPointer<TPicture>(picture), copy] {
                if (picture)
                    picture->Assign(copy.get());
            });
            return;
        }
        undo_.push_back([object = QPointer<QObject>(object), property, value = property.read(object)] {
            if (object)
                property.write(object, value);
        });
    }

    void restoreRoot()
    {
        for (auto it = undo_.rbegin(); it != undo_.rend(); ++it)
            (*it)();
        undo_.clear();
    }

    void removeCreated()
    {
        loadingComponents().remove(root_);
        for (auto it = created_.rbegin(); it != created_.rend(); ++it) {
            loadingComponents().remove(*it);
            delete it->data();
        }
        created_.clear();
    }

    TForm *root_;
    Lexer lexer_;
    QString source_;
    QString pictureFolder_;
    TUnboundFields unboundFields_;
    int rootLine_ = 1;
    Token token_;
    QList<QPointer<QObject>> created_;
    std::vector<PendingReference> references_;
    std::vector<std::function<void()>> undo_;
};

} // namespace

void RegisterComponentClass(const QString &className, ComponentFactory factory)
{
    componentClasses().insert(className, std::move(factory));
}

bool IsComponentClassRegistered(const QString &className)
{
    return componentClasses().contains(className);
}

QStringList RegisteredComponentClasses()
{
    QStringList names = componentClasses().keys();
    names.sort();
    return names;
}

ComponentFactory RegisteredComponentFactory(const QString &className)
{
    return componentClasses().value(className);
}

bool IsLoading(const QObject *component)
{
    return loadingComponents().contains(component);
}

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

namespace {

EFormError tooLargeDefinition(const QString &sourceName)
{
    return EFormError(sourceName, 0,
                      QStringLiteral("the definition is larger than the limit of %1 MiB")
                          .arg(FormDefinitionMaxBytes / (1024 * 1024)));
}

} // namespace

void ReadForm(TForm *root, const QByteArray &text, const QString &sourceName, const QString &pictureFolder,
              TUnboundFields unboundFields)
{
    if (text.size() > FormDefinitionMaxBytes)
        throw tooLargeDefinition(sourceName);
    Reader(root, text, sourceName, pictureFolder, unboundFields).read();
}

void ReadFormFile(TForm *root, const QString &fileName, TUnboundFields unboundFields)
{
    const TFileContents contents = ReadRegularFile(fileName, FormDefinitionMaxBytes);
    if (!contents.error.isEmpty())
        throw EFormError(fileName, 0, QStringLiteral("cannot read the form definition: %1").arg(contents.error));
    if (contents.tooLarge >= 0)
        throw tooLargeDefinition(QFileInfo(fileName).fileName());
    ReadForm(root, contents.bytes, QFileInfo(fileName).fileName(), QFileInfo(fileName).absolutePath(), unboundFields);
}
