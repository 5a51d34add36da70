#include "platform/FormPasses.h"

#include "platform/Echo.h"
#include "platform/Form.h"
#include "platform/FormError.h"
#include "platform/Owner.h"
#include "platform/Picture.h"

#include <QHash>
#include <QSet>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <climits>
#include <memory>

void FormBuild::Fail(int line, const QString &fault) const
{
    throw EFormError(source, line, fault);
}

void FormUndo::RememberRoot(TForm *root)
{
    steps_.push_back([root = QPointer<TForm>(root), name = root->objectName(), hadMenuBar = bool(root->menuWidget())] {
        if (!root)
            return;
        root->setObjectName(name);
        // Showing a menu made the window a menu bar it did not have.
        if (!hadMenuBar && root->menuWidget())
            root->setMenuWidget(nullptr);
    });
}

void FormUndo::RememberProperty(QObject *object, const QMetaProperty &property)
{
    // A picture is loaded into the one the window holds, so its image is what goes back.
    if (property.metaType() == QMetaType::fromType<TPicture *>()) {
        auto *picture = property.read(object).value<TPicture *>();
        if (!picture)
            return;
        auto copy = std::make_shared<TPicture>();
        copy->Assign(picture);
        steps_.push_back([picture = QPointer<TPicture>(picture), copy] {
            if (picture)
                picture->Assign(copy.get());
        });
        return;
    }
    steps_.push_back([object = QPointer<QObject>(object), property, value = property.read(object)] {
        if (object)
            property.write(object, value);
    });
}

void FormUndo::Restore()
{
    for (auto it = steps_.rbegin(); it != steps_.rend(); ++it)
        (*it)();
    steps_.clear();
}

void ResolveReferences(FormBuild &build)
{
    for (PendingReference &reference : build.references) {
        QObject *component = Owner::FindComponent(build.root, reference.name);
        if (!component && reference.name.compare(build.root->objectName(), Qt::CaseInsensitive) == 0)
            component = build.root;
        if (!component)
            build.Fail(reference.line, QStringLiteral("unknown component %1 for %2")
                                           .arg(Echo(reference.name), QLatin1String(reference.property.name())));
        const QMetaObject *expected = reference.property.metaType().metaObject();
        if (expected && !component->metaObject()->inherits(expected))
            build.Fail(reference.line,
                       QStringLiteral("%1 is a %2, not a %3 as %4 needs")
                           .arg(Echo(reference.name), QLatin1String(component->metaObject()->className()),
                                QLatin1String(expected->className()), QLatin1String(reference.property.name())));
        if (reference.object == build.root)
            build.undo.RememberProperty(build.root, reference.property);
        if (!reference.object || !reference.property.write(reference.object, QVariant::fromValue(component)))
            build.Fail(reference.line, QStringLiteral("cannot set %1 to %2")
                                           .arg(QLatin1String(reference.property.name()), Echo(reference.name)));
        reference.target = component;
    }
}

namespace {

// One control holding another (no reference), or naming it by a reference.
struct Link
{
    QWidget *to;
    const PendingReference *reference;
};

using Links = QHash<QWidget *, QList<Link>>;

// Every control made, in creation order, and what each holds or names.
Links linksBetweenControls(const FormBuild &build, QList<QWidget *> &controls)
{
    Links links;
    for (const QPointer<QObject> &component : std::as_const(build.created)) {
        auto *control = qobject_cast<QWidget *>(component.data());
        if (!control)
            continue;
        controls.append(control);
        if (QWidget *parent = control->parentWidget())
            links[parent].append({control, nullptr});
    }
    for (const PendingReference &reference : build.references) {
        auto *from = qobject_cast<QWidget *>(reference.object.data());
        auto *to = qobject_cast<QWidget *>(reference.target);
        // The window itself stays where it is.
        if (from && to && to != build.root)
            links[from].append({to, &reference});
    }
    return links;
}

// Names the reference of the cycle that comes first in the definition, and the others it needs.
[[noreturn]] void failCycle(const FormBuild &build, const std::vector<Link> &cycle)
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
    build.Fail(reference.line, fault);
}

} // namespace

// What a reference names may be taken out of its place: a popup takes its panel, with all the panel holds,
// and is itself taken along by the control that named the panel. A control that came to hold the very
// control naming it would destroy itself, so the controls holding one another and the references between
// them must form no cycle.
void CheckReferenceCycles(const FormBuild &build)
{
    QList<QWidget *> controls;
    const Links links = linksBetweenControls(build, controls);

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
                failCycle(build, cycle);
            }
        }
    }
}

// The form's published fields take the components of the same name. TForm's own properties (Font, Menu) are
// no fields: a component that shares such a name is set there only by a line that says so.
void AssignFields(FormBuild &build)
{
    const QMetaObject *meta = build.root->metaObject();
    for (QObject *component : std::as_const(build.created)) {
        const int index = meta->indexOfProperty(component->objectName().toLatin1().constData());
        if (index < TForm::staticMetaObject.propertyCount())
            continue;
        const QMetaProperty field = meta->property(index);
        const QMetaObject *expected = field.metaType().metaObject();
        if (!(field.metaType().flags() & QMetaType::PointerToQObject) || !expected)
            continue;
        if (!component->metaObject()->inherits(expected))
            build.Fail(1, QStringLiteral("%1 is a %2, but the form keeps it as a %3")
                              .arg(Echo(component->objectName()), QLatin1String(component->metaObject()->className()),
                                   QLatin1String(expected->className())));
        build.undo.RememberProperty(build.root, field);
        field.write(build.root, QVariant::fromValue(component));
    }
}

// Each field the form declares holds a component once the definition is read; the first empty one is named,
// on the line of the object whose field it is.
void CheckFieldsBound(const FormBuild &build)
{
    const QMetaObject *meta = build.root->metaObject();
    QStringList unbound;
    for (int i = TForm::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty field = meta->property(i);
        if ((field.metaType().flags() & QMetaType::PointerToQObject) && field.isWritable() &&
            !field.read(build.root).value<QObject *>())
            unbound.append(QLatin1String(field.name()));
    }
    if (unbound.isEmpty())
        return;
    QString fault = QStringLiteral("field %1 has no component").arg(unbound.first());
    if (unbound.size() > 1)
        fault += QStringLiteral(", nor have %1 more").arg(unbound.size() - 1);
    build.Fail(build.rootLine, fault);
}

namespace {

void appendInTabOrder(QWidget *parent, const QSet<QObject *> &components, QList<QWidget *> &order)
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

} // namespace

// Tab goes depth first through the controls, and among the children of one parent by TabOrder, lower first;
// one without a TabOrder comes after those with one. A subtree moved to another window later keeps its order.
void ApplyTabOrder(const FormBuild &build)
{
    const QSet<QObject *> components(build.created.cbegin(), build.created.cend());
    QList<QWidget *> order;
    appendInTabOrder(build.root->ClientWidget(), components, order);
    QWidget *previous = nullptr;
    for (QWidget *control : std::as_const(order)) {
        if (control->focusPolicy() == Qt::NoFocus)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
}
