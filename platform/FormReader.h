#pragma once

#include "platform/FormError.h"
#include "platform/FormTranslation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>
#include <type_traits>

class QObject;
struct QMetaObject;
class TForm;

// The classes a form definition may name, each with a factory that makes one for an owner.
using ComponentFactory = std::function<QObject *(QObject *owner)>;
void RegisterComponentClass(const QString &className, ComponentFactory factory);
bool IsComponentClassRegistered(const QString &className);
// Every registered class name, sorted, and the factory of one (empty for a name not registered).
QStringList RegisteredComponentClasses();
ComponentFactory RegisteredComponentFactory(const QString &className);

// Registers T under its own class name, the one a definition writes. Without its own Q_OBJECT, T would be
// registered under its base's name, so that is refused when building.
template <class T> void RegisterComponentClass()
{
    static_assert(std::is_same_v<decltype(&T::metaObject), const QMetaObject *(T::*)() const>,
                  "a registered component class declares Q_OBJECT");
    RegisterComponentClass(QLatin1String(T::staticMetaObject.className()),
                           [](QObject *owner) -> QObject * { return new T(owner); });
}

// True while the reader is building the component (its properties are being set from the definition).
bool IsLoading(const QObject *component);

// Called on each component that implements it once the whole definition has been read and every
// reference is resolved, in creation order.
class TLoadedHandler
{
public:
    virtual ~TLoadedHandler() = default;
    virtual void Loaded() = 0;
};

// Far above what a settings window needs (its definition is some 10 KiB with fifty components), low enough that
// reading, showing and removing what a definition makes stays quick: a window's thousands of components are
// each made, shown and deleted one at a time.
inline constexpr qsizetype FormDefinitionMaxBytes = 4 * 1024 * 1024;
inline constexpr int FormMaxComponents = 10000;

// Whether the form's published fields may be left without a component. A field is a writable property declared
// by the form's own class (or another below TForm) that points to a component; the reader fills it with the
// component of its name. A window whose code counts on its fields refuses a definition that leaves one empty, so
// that a component renamed or left out is reported while reading rather than found missing later.
enum class TUnboundFields
{
    Allowed,
    Refused
};

// Reads a definition into an existing form: the root object must name the form's exact class. The form
// becomes the owner of every component; pictures are named by file and taken from pictureFolder.
// On any fault throws EFormError, removes what it had made and puts back every value it had set on the form.
//
// A definition over FormDefinitionMaxBytes or with more than FormMaxComponents components is refused.
// A whole number lies within -32767..32767 unless the property's class declares its own range, as in
// Q_CLASSINFO("BevelWidth range", "0..100"). Controls and the references between them may not form a cycle
// (a panel holding the circle that names it): what a reference names can be taken elsewhere, such as a panel
// into its popup, and would take the naming control with it.
void ReadForm(TForm *root, const QByteArray &text, const QString &sourceName, const QString &pictureFolder,
              TUnboundFields unboundFields = TUnboundFields::Allowed);
void ReadFormFile(TForm *root, const QString &fileName, TUnboundFields unboundFields = TUnboundFields::Allowed);
