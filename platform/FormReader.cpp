/*
 * Fills an existing window from a text definition, all or nothing up to the last pass. The reading
 * descends through the objects with one token in hand: a body sets properties, then makes each
 * child, whose own body is read the same way. References and fields wait until every component
 * exists. A fault puts the window's values back and deletes what was made; success clears the
 * loading marks and then calls the Loaded handlers. The class registry and the set of loading
 * components are shared by all readings, so classes must be registered before a definition uses
 * them.
 */
#include "platform/FormReader.h"

#include "platform/Echo.h"
#include "platform/Form.h"
#include "platform/FormLexer.h"
#include "platform/FormPasses.h"
#include "platform/FormValues.h"
#include "platform/MainMenu.h"
#include "platform/MenuItem.h"
#include "platform/Owner.h"
#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QMetaProperty>
#include <QSet>
#include <QStringList>

#include <utility>

namespace {

// The table is made on first use, so a class can be registered during static initialization,
// whatever the order of the source files.
QHash<QString, ComponentFactory> &componentClasses()
{
    static QHash<QString, ComponentFactory> classes;
    return classes;
}

// Holds a component from its making until the whole definition has succeeded or failed. The
// pointers are only compared, so a mark must go before its object does, or a new object at the
// same address would seem to be loading.
QSet<const QObject *> &loadingComponents()
{
    static QSet<const QObject *> loading;
    return loading;
}

// Deep enough for any real window, shallow enough that hostile input cannot exhaust the stack.
constexpr int MaxNesting = 64;

// Builds the window from the definition's lines: makes each object through the class registry, puts it into the
// one that encloses it and sets its properties in the order written; then runs the passes that need every
// component made.
class Reader
{
public:
    Reader(TForm *root, const QByteArray &text, const QString &sourceName, const QString &pictureFolder,
           TUnboundFields unboundFields)
        : tokens_(text, sourceName), build_(root, sourceName, pictureFolder), unboundFields_(unboundFields)
    {
    }

    void read()
    {
        try {
            tokens_.Advance();
            readRootObject();
            // The order matters: the cycle check follows the targets that ResolveReferences fills
            // in, and CheckFieldsBound looks at the fields that AssignFields sets.
            ResolveReferences(build_);
            CheckReferenceCycles(build_);
            AssignFields(build_);
            if (unboundFields_ == TUnboundFields::Refused)
                CheckFieldsBound(build_);
            ApplyTabOrder(build_);
        } catch (...) {
            // Runs for any exception, also one from a factory. The old values go back while the
            // components still exist, so no property is restored on a window whose parts are
            // already gone.
            build_.undo.Restore();
            removeCreated();
            throw;
        }
        // Outside the try: an exception from a Loaded handler no longer takes the window back.
        finishLoading();
    }

private:
    const FormToken &token() const { return tokens_.Current(); }

    // The window exists already, so its object line makes nothing: it must name the window's exact
    // class, and gives the window its name.
    void readRootObject()
    {
        TForm *root = build_.root;
        if (!tokens_.IsKeyword("object"))
            tokens_.Fail(QStringLiteral("a definition starts with \"object\", found %1").arg(tokens_.Describe()));
        build_.rootLine = token().line;
        tokens_.Advance();
        const QString name = tokens_.ExpectIdentifier(QStringLiteral("a component name"));
        tokens_.ExpectSymbol(":");
        const int classLine = token().line;
        const QString className = tokens_.ExpectIdentifier(QStringLiteral("a class name"));
        if (className != QLatin1String(root->metaObject()->className()))
            tokens_.Fail(classLine, QStringLiteral("the definition is for a %1, not a %2")
                                        .arg(Echo(className), QLatin1String(root->metaObject()->className())));
        // Must come before the name is set, since it takes the present name as the one to restore.
        // A fault further up has changed nothing yet.
        build_.undo.RememberRoot(root);
        root->setObjectName(name);
        loadingComponents().insert(root);
        readBody(root, 1, 1);
        if (token().kind != FormToken::End)
            tokens_.Fail(QStringLiteral("unexpected %1 after the last \"end\"").arg(tokens_.Describe()));
    }

    // Starts at the token after the class name and ends at the one after "end". The order is
    // fixed: all properties first, then the child objects. It and readChild call each other, one
    // level deeper each time.
    void readBody(QObject *object, int depth, int objectLine)
    {
        // The lexer knows no keywords: "object" and "end" arrive as identifiers, in any case, and
        // would be read as property names without these tests.
        while (token().kind == FormToken::Identifier && !tokens_.IsKeyword("object") && !tokens_.IsKeyword("end"))
            readProperty(object);
        while (tokens_.IsKeyword("object"))
            readChild(object, depth + 1);
        // The object blamed is the innermost one still open. That may be an outer one: an inner
        // object lacking its "end" takes the next "end" as its own.
        if (token().kind == FormToken::End)
            tokens_.Fail(objectLine,
                         QStringLiteral("\"%1\" is not closed: missing \"end\"").arg(Echo(object->objectName())));
        if (!tokens_.IsKeyword("end")) {
            if (token().kind == FormToken::Identifier)
                tokens_.Fail(QStringLiteral("property %1 after the child objects of %2")
                                 .arg(tokens_.Describe(), Echo(object->objectName())));
            tokens_.Fail(
                QStringLiteral("expected a property, \"object\" or \"end\" but found %1").arg(tokens_.Describe()));
        }
        tokens_.Advance();
    }

    void readChild(QObject *parent, int depth)
    {
        TForm *root = build_.root;
        const int line = token().line;
        // The window's body is depth 1 and its children are depth 2, so at 64 levels there can be
        // 63 objects inside one another below the window.
        if (depth > MaxNesting)
            tokens_.Fail(QStringLiteral("objects nested deeper than %1 levels").arg(MaxNesting));
        if (build_.created.size() >= FormMaxComponents)
            tokens_.Fail(QStringLiteral("more than %1 components").arg(FormMaxComponents));
        tokens_.Advance();
        const QString name = tokens_.ExpectIdentifier(QStringLiteral("a component name"));
        tokens_.ExpectSymbol(":");
        const int classLine = token().line;
        const QString className = tokens_.ExpectIdentifier(QStringLiteral("a class name"));
        const auto factory = componentClasses().constFind(className);
        if (factory == componentClasses().constEnd())
            tokens_.Fail(classLine, QStringLiteral("unknown class %1").arg(Echo(className)));
        // Names are unique in the whole form, not just within one parent, because references and
        // fields find components by name alone.
        if (Owner::FindComponent(root, name) || name.compare(root->objectName(), Qt::CaseInsensitive) == 0)
            tokens_.Fail(line, QStringLiteral("a component named %1 exists already").arg(Echo(name)));

        QObject *component = (*factory)(root);
        // Recorded at once, so that a fault in attach or in the body below still finds the
        // component and deletes it.
        build_.created.append(component);
        // Marked before any property is set, so that a setter asking IsLoading gets true.
        loadingComponents().insert(component);
        component->setObjectName(name);
        Owner::SetOwner(component, root);
        attach(component, parent, line);
        readBody(component, depth, line);
    }

    // A control goes into the control (or the form's client area) that encloses it, a menu item into its menu;
    // anything else lies in the form itself.
    void attach(QObject *component, QObject *parent, int line)
    {
        if (auto *widget = qobject_cast<QWidget *>(component)) {
            QWidget *container = nullptr;
            // Asked first, because a form is a widget too: the plain cast would put the control on
            // the window itself instead of its client area.
            if (auto *form = qobject_cast<TForm *>(parent))
                container = form->ClientWidget();
            else
                container = qobject_cast<QWidget *>(parent);
            if (!container)
                tokens_.Fail(line,
                             QStringLiteral("a %1 cannot hold the control %2")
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
                tokens_.Fail(line,
                             QStringLiteral("the menu item %1 must lie in a menu").arg(Echo(component->objectName())));
            return;
        }
        if (parent != build_.root)
            tokens_.Fail(line, QStringLiteral("%1 must lie directly in the form").arg(Echo(component->objectName())));
    }

    // A dotted path sets a property of what a property holds ("Font.Style").
    void readProperty(QObject *object)
    {
        // Line and path are copied here, since Advance replaces the token they come from.
        const int line = token().line;
        const QString path = token().text;
        tokens_.Advance();
        tokens_.ExpectSymbol("=");

        QObject *target = object;
        const QStringList parts = path.split(u'.');
        // Walks all parts but the last. For "Font.Style" it runs once: Font is read from the
        // object, the object it holds becomes the target, and Style is then looked up there.
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            const QMetaProperty property = findProperty(target, parts.at(i), line);
            QObject *inner = property.read(target).value<QObject *>();
            if (!(property.metaType().flags() & QMetaType::PointerToQObject) || !inner)
                tokens_.Fail(line, QStringLiteral("%1 has no properties of its own").arg(Echo(parts.at(i))));
            target = inner;
        }
        const QMetaProperty property = findProperty(target, parts.last(), line);
        // Tests the object, not the target: a change to the window's font outlives a failed
        // reading just as one to the window does. Components made here need no undo, as they are
        // deleted.
        if (object == build_.root)
            build_.undo.RememberProperty(target, property);
        // Has to leave the tokens behind the value, where readBody goes on with the next property.
        ReadPropertyValue(tokens_, build_, {target, property, path, line, object});
    }

    QMetaProperty findProperty(QObject *object, const QString &name, int line)
    {
        const QMetaObject *meta = object->metaObject();
        // An unknown name gives -1, which is below QObject's property count as well, so one
        // comparison refuses both cases.
        const int index = meta->indexOfProperty(name.toLatin1().constData());
        // QObject's own objectName is the component name, set by the object line only.
        if (index < QObject::staticMetaObject.propertyCount())
            tokens_.Fail(line,
                         QStringLiteral("unknown property %1 of %2").arg(Echo(name), QLatin1String(meta->className())));
        return meta->property(index);
    }

    // The components know they are loaded, and are told so in creation order, the window last.
    void finishLoading()
    {
        // All marks go before the first handler runs, so a handler finds none of these components
        // still loading.
        for (QObject *component : std::as_const(build_.created))
            loadingComponents().remove(component);
        loadingComponents().remove(build_.root);
        // A component that an earlier handler deleted comes out of its QPointer as null, and the
        // cast skips it.
        for (QObject *component : std::as_const(build_.created))
            if (auto *handler = dynamic_cast<TLoadedHandler *>(component))
                handler->Loaded();
        if (auto *handler = dynamic_cast<TLoadedHandler *>(build_.root))
            handler->Loaded();
    }

    void removeCreated()
    {
        loadingComponents().remove(build_.root);
        // Last made goes first, so enclosed objects are deleted before those around them. One that
        // is already gone is null here, and deleting null does nothing.
        for (auto it = build_.created.rbegin(); it != build_.created.rend(); ++it) {
            loadingComponents().remove(*it);
            delete it->data();
        }
        build_.created.clear();
    }

    FormTokens tokens_;
    FormBuild build_;
    TUnboundFields unboundFields_;
};

} // namespace

void RegisterComponentClass(const QString &className, ComponentFactory factory)
{
    // Registering a name again replaces the earlier factory.
    componentClasses().insert(className, std::move(factory));
}

bool IsComponentClassRegistered(const QString &className)
{
    return componentClasses().contains(className);
}

QStringList RegisteredComponentClasses()
{
    // A hash has no stable order, hence the sorting.
    QStringList names = componentClasses().keys();
    names.sort();
    return names;
}

ComponentFactory RegisteredComponentFactory(const QString &className)
{
    // An unknown name gives a default-constructed factory, not a fault.
    return componentClasses().value(className);
}

bool IsLoading(const QObject *component)
{
    return loadingComponents().contains(component);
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
    // Checked before a Reader exists, so the window is untouched. A text of exactly the limit
    // passes.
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
    // Faults name the file without its folder, while the folder, made absolute, goes along for
    // pictures.
    ReadForm(root, contents.bytes, QFileInfo(fileName).fileName(), QFileInfo(fileName).absolutePath(), unboundFields);
}
