#pragma once

// The part of the script engine that runs JavaScript, on QtQml's engine. The engine's library is
// large and only the user's override scripts need it, so this part is a plugin beside the
// application's library, loaded when the first script runs. It takes nothing from the
// application: the plugin links Qt alone, and a test program that links the core loads it too.

#include <memory>

#include <QString>
#include <QtPlugin>

namespace karvo {

// Where one evaluation ends: the JSON text of its final value (none when the value has no JSON
// form), or its failure. Called once or more on the script thread; only the first call counts.
class ScriptReceiver
{
public:
    virtual ~ScriptReceiver() = default;

    virtual void resolve(const QString& jsonText, bool hasValue) = 0;
    virtual void reject(const QString& error) = 0;
};

// One evaluation's JavaScript engine: made, run and deleted on the script thread.
class ScriptMachine
{
public:
    virtual ~ScriptMachine() = default;

    // Evaluates the program in a fresh engine and tells the receiver the value it ends with,
    // at once or when the promise it ends with settles (while the script thread runs events).
    virtual void run(const QString& program, std::shared_ptr<ScriptReceiver> receiver) = 0;
    // From any thread: a running evaluation stops and fails.
    virtual void interrupt() = 0;
    // From any thread: the machine is deleted once the script thread is back in its event loop,
    // so an evaluation still unwinding there keeps a live engine.
    virtual void deleteLater() = 0;
};

// The plugin's root object.
class ScriptMachineFactory
{
public:
    virtual ~ScriptMachineFactory() = default;

    virtual ScriptMachine* createMachine() = 0;
};

} // namespace karvo

#define KarvoScriptMachineFactory_iid "app.karvo.ScriptMachineFactory/1"
Q_DECLARE_INTERFACE(karvo::ScriptMachineFactory, KarvoScriptMachineFactory_iid)
