#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <stdexcept>

class QObject;
class TForm;

// A form definition that cannot be read: the line it failed on and what is wrong there.
class EFormError : public std::runtime_error
{
public:
    EFormError(const QString &source, int line, const QString &fault);
    QString Source() const { return source_; }
    int Line() const { return line_; }
    QString Fault() const { return fault_; }
    QString Message() const { return QString::fromStdString(what()); }

private:
    QString source_;
    int line_;
    QString fault_;
};

// The classes a form definition may name, each with a factory that makes one for an owner.
using ComponentFactory = std::function<QObject *(QObject *owner)>;
void RegisterComponentClass(const QString &className, ComponentFactory factory);
bool IsComponentClassRegistered(const QString &className);

template <class T> void RegisterComponentClass(const QString &className)
{
    RegisterComponentClass(className, [](QObject *owner) -> QObject * { return new T(owner); });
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

// Reads a definition into an existing form: the root object must name the form's exact class. The form
// becomes the owner of every component; pictures are named by file and taken from pictureFolder.
// On any fault throws EFormError and removes what it had made.
void ReadForm(TForm *root, const QByteArray &text, const QString &sourceName, const QString &pictureFolder);
void ReadFormFile(TForm *root, const QString &fileName);
