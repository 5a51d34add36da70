#include "FormReader.h"

#include "Events.h"
#include "Form.h"
#include "MainMenu.h"
#include "MenuItem.h"
#include "Owner.h"
#include "Picture.h"
#include "Types.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <vector>

EFormError::EFormError(const QString &source, int line, const QString &fault)
    : std::runtime_error(QStringLiteral("%1, line %2: %3").arg(source).arg(line).arg(fault).toStdString()),
      source_(source), line_(line), fault_(fault)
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
    qint64 integer = 0;
    int line = 1;
};

class Lexer
{
public:
    explicit Lexer(const QString &text) : text_(text) {}

    Token next()
    {
        skipBlanks();
        Token token;
        token.line = line_;
        if (pos_ >= text_.size())
            return token;
        const QChar c = text_.at(pos_);
        if (c.isLetter() || c == u'_') {
            const qsizetype start = pos_;
            while (pos_ < text_.size() &&
                   (text_.at(pos_).isLetterOrNumber() || text_.at(pos_) == u'_' || text_.at(pos_) == u'.'))
                ++pos_;
            token.kind = Token::Identifier;
            token.text = text_.mid(start, pos_ - start);
            return token;
        }
        if (c.isDigit() || c == u'-' || c == u'$')
            return number(token);
        if (c == u'"')
            return string(token);
        if (QStringLiteral("=:[](),+").contains(c)) {
            ++pos_;
            token.kind = Token::Symbol;
            token.text = c;
            return token;
        }
        throw EFormError(QString(), line_, QStringLiteral("unexpected character '%1'").arg(c));
    }

private:
    void skipBlanks()
    {
        while (pos_ < text_.size()) {
            const QChar c = text_.at(pos_);
            if (c == u'\n') {
                ++line_;
                ++pos_;
            } else if (c.isSpace()) {
                ++pos_;
            } else if (c == u'#') {
                while (pos_ < text_.size() && text_.at(pos_) != u'\n')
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
        if (text_.at(pos_) == u'-') {
            negative = true;
            ++pos_;
        }
        int base = 10;
        if (pos_ < text_.size() && text_.at(pos_) == u'$') {
            base = 16;
            ++pos_;
        }
        const qsizetype digitsStart = pos_;
        while (pos_ < text_.size() && text_.at(pos_).isLetterOrNumber())
            ++pos_;
        bool ok = false;
        const qint64 magnitude = text_.mid(digitsStart, pos_ - digitsStart).toLongLong(&ok, base);
        if (!ok || digitsStart == pos_)
            throw EFormError(QString(), line_, QStringLiteral("bad number \"%1\"").arg(text_.mid(start, pos_ - start)));
        token.kind = Token::Integer;
        token.integer = negative ? -magnitude : magnitude;
        token.text = text_.mid(start, pos_ - start);
        return token;
    }

    Token string(Token &token)
    {
        ++pos_;
        QString value;
        while (true) {
            if (pos_ >= text_.size() || text_.at(pos_) == u'\n')
                throw EFormError(QString(), line_, QStringLiteral("unterminated string"));
            const QChar c = text_.at(pos_++);
            if (c == u'"')
                break;
            if (c != u'\\') {
                value += c;
                continue;
            }
            if (pos_ >= text_.size())
                throw EFormError(QString(), line_, QStringLiteral("unterminated string"));
            const QChar escaped = text_.at(pos_++);
            if (escaped == u'n')
                value += u'\n';
            else if (escaped == u't')
                value += u'\t';
            else if (escaped == u'"' || escaped == u'\\')
                value += escaped;
            else
                throw EFormError(QString(), line_, QStringLiteral("unknown escape \\%1 in string").arg(escaped));
        }
        token.kind = Token::String;
        token.text = value;
        return token;
    }

    QString text_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

class Reader
{
public:
    Reader(TForm *root, const QString &text, const QString &sourceName, const QString &pictureFolder)
        : root_(root), lexer_(text), source_(sourceName), pictureFolder_(pictureFolder)
    {
    }

    void read()
    {
        advance();
        try {
            readRootObject();
            resolveReferences();
            assignFields();
            applyTabOrder();
        } catch (...) {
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
            return QStringLiteral("the number %1").arg(token_.text);
        default:
            return QStringLiteral("\"%1\"").arg(token_.text);
        }
    }

    void readRootObject()
    {
        if (!isKeyword("object"))
            fail(QStringLiteral("a definition starts with \"object\", found %1").arg(describe()));
        advance();
        const QString name = expectIdentifier(QStringLiteral("a component name"));
        expectSymbol(":");
        const int classLine = token_.line;
        const QString className = expectIdentifier(QStringLiteral("a class name"));
        if (className != QLatin1String(root_->metaObject()->className()))
            fail(classLine, QStringLiteral("the definition is for a %1, not a %2")
                                .arg(className, QLatin1String(root_->metaObject()->className())));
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
            fail(objectLine, QStringLiteral("\"%1\" is not closed: missing \"end\"").arg(object->objectName()));
        if (!isKeyword("end")) {
            if (token_.kind == Token::Identifier)
                fail(QStringLiteral("property %1 after the child objects of %2").arg(describe(), object->objectName()));
            fail(QStringLiteral("expected a property, \"object\" or \"end\" but found %1").arg(describe()));
        }
        advance();
    }

    void readChild(QObject *parent, int depth)
    {
        const int line = token_.line;
        if (depth > MaxNesting)
            fail(QStringLiteral("objects nested deeper than %1 levels").arg(MaxNesting));
        advance();
        const QString name = expectIdentifier(QStringLiteral("a component name"));
        expectSymbol(":");
        const int classLine = token_.line;
        const QString className = expectIdentifier(QStringLiteral("a class name"));
        const auto factory = componentClasses().constFind(className);
        if (factory == componentClasses().constEnd())
            fail(classLine, QStringLiteral("unknown class %1").arg(className));
        if (Owner::FindComponent(root_, name) || name.compare(root_->objectName(), Qt::CaseInsensitive) == 0)
            fail(line, QStringLiteral("a component named %1 exists already").arg(name));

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
                               .arg(QLatin1String(parent->metaObject()->className()), component->objectName()));
            widget->setParent(container);
            return;
        }
        if (auto *item = qobject_cast<TMenuItem *>(component)) {
            if (auto *menu = qobject_cast<TMainMenu *>(parent))
                menu->Items()->Add(item);
            else if (auto *parentItem = qobject_cast<TMenuItem *>(parent))
                parentItem->Add(item);
            else
                fail(line, QStringLiteral("the menu item %1 must lie in a menu").arg(component->objectName()));
            return;
        }
        if (parent != root_)
            fail(line, QStringLiteral("%1 must lie directly in the form").arg(component->objectName()));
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
                fail(line, QStringLiteral("%1 has no properties of its own").arg(parts.at(i)));
            target = inner;
        }
        const QMetaProperty property = findProperty(target, parts.last(), line);
        setProperty(target, property, path, line);
    }

    QMetaProperty findProperty(QObject *object, const QString &name, int line)
    {
        const QMetaObject *meta = object->metaObject();
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        // QObject's own objectName is the component name, set by the object line only.
        if (index < QObject::staticMetaObject.propertyCount())
            fail(line, QStringLiteral("unknown property %1 of %2").arg(name, QLatin1String(meta->className())));
        return meta->property(index);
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

    void setProperty(QObject *object, const QMetaProperty &property, const QString &path, int line)
    {
        const QMetaType type = property.metaType();
        const auto badValue = [&](const QString &expected) {
            fail(line, QStringLiteral("bad value for %1: expected %2, found %3").arg(path, expected, describe()));
        };

        if (type == QMetaType::fromType<TPicture *>()) {
            if (token_.kind != Token::String)
                badValue(QStringLiteral("a picture file name in quotes"));
            const QString fileName = readString();
            auto *picture = property.read(object).value<TPicture *>();
            if (!picture || fileName.contains(u'/') || fileName.contains(u'\\') || fileName.startsWith(u'.'))
                fail(line, QStringLiteral("bad picture name \"%1\" for %2").arg(fileName, path));
            try {
                picture->LoadFromFile(pictureFolder_ + u'/' + fileName);
            } catch (const EInvalidGraphic &error) {
                fail(line, QStringLiteral("bad picture for %1: %2").arg(path, error.Message()));
            }
            return;
        }
        if (!property.isWritable())
            fail(line, QStringLiteral("property %1 cannot be set").arg(path));

        QVariant value;
        if (const EventBinder *binder = FindEventBinder(type)) {
            if (token_.kind != Token::Identifier)
                badValue(QStringLiteral("the name of a method of %1").arg(root_->objectName()));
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
                fail(line, QStringLiteral("bad value for %1: [%2]").arg(path, keys.join(QStringLiteral(", "))));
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
            if (token_.kind != Token::Integer || token_.integer < INT_MIN || token_.integer > INT_MAX)
                badValue(QStringLiteral("a whole number"));
            value = int(token_.integer);
            advance();
        } else if (type == QMetaType::fromType<QString>()) {
            if (token_.kind != Token::String)
                badValue(QStringLiteral("a string in quotes"));
            value = readString();
        } else if (type == QMetaType::fromType<QStringList>()) {
            if (!isSymbol("("))
                badValue(QStringLiteral("a list of strings in parentheses"));
            advance();
            QStringList lines;
            while (token_.kind == Token::String)
                lines.append(readString());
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
            fail(line, QStringLiteral("property %1 cannot be set from a definition").arg(path));
        }
        if (!property.write(object, value))
            fail(line, QStringLiteral("bad value for %1").arg(path));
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
            fail(line, QStringLiteral("%1 of %2 cannot handle %3").arg(methodName, root_->objectName(), path));
        fail(line, QStringLiteral("unknown method %1 for %2").arg(methodName, path));
    }

    void resolveReferences()
    {
        for (const PendingReference &reference : references_) {
            QObject *component = Owner::FindComponent(root_, reference.name);
            if (!component && reference.name.compare(root_->objectName(), Qt::CaseInsensitive) == 0)
                component = root_;
            if (!component)
                fail(reference.line, QStringLiteral("unknown component %1 for %2")
                                         .arg(reference.name, QLatin1String(reference.property.name())));
            const QMetaObject *expected = reference.property.metaType().metaObject();
            if (expected && !component->metaObject()->inherits(expected))
                fail(reference.line,
                     QStringLiteral("%1 is a %2, not a %3 as %4 needs")
                         .arg(reference.name, QLatin1String(component->metaObject()->className()),
                              QLatin1String(expected->className()), QLatin1String(reference.property.name())));
            if (!reference.object || !reference.property.write(reference.object, QVariant::fromValue(component)))
                fail(reference.line, QStringLiteral("cannot set %1 to %2")
                                         .arg(QLatin1String(reference.property.name()), reference.name));
        }
    }

    // The form's published fields take the components of the same name.
    void assignFields()
    {
        const QMetaObject *meta = root_->metaObject();
        for (QObject *component : std::as_const(created_)) {
            const int index = meta->indexOfProperty(component->objectName().toLatin1().constData());
            if (index < QObject::staticMetaObject.propertyCount())
                continue;
            const QMetaProperty field = meta->property(index);
            const QMetaObject *expected = field.metaType().metaObject();
            if (!(field.metaType().flags() & QMetaType::PointerToQObject) || !expected)
                continue;
            if (!component->metaObject()->inherits(expected))
                fail(1, QStringLiteral("%1 is a %2, but the form keeps it as a %3")
                            .arg(component->objectName(), QLatin1String(component->metaObject()->className()),
                                 QLatin1String(expected->className())));
            field.write(root_, QVariant::fromValue(component));
        }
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
    Token token_;
    QList<QPointer<QObject>> created_;
    std::vector<PendingReference> references_;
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

bool IsLoading(const QObject *component)
{
    return loadingComponents().contains(component);
}

void ReadForm(TForm *root, const QByteArray &text, const QString &sourceName, const QString &pictureFolder)
{
    Reader(root, QString::fromUtf8(text), sourceName, pictureFolder).read();
}

void ReadFormFile(TForm *root, const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFormError(fileName, 0, QStringLiteral("cannot read the form definition: %1").arg(file.errorString()));
    ReadForm(root, file.readAll(), QFileInfo(fileName).fileName(), QFileInfo(fileName).absolutePath());
}
