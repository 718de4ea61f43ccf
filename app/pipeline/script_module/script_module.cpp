// The script engine's plugin: one QJSEngine per evaluation (see pipeline/script_machine.h).

#include <memory>

#include <QJSEngine>
#include <QJSValue>
#include <QObject>
#include <QStringList>

#include "pipeline/script_machine.h"

namespace karvo {

namespace {

// Built before the user's program runs, so it holds the original JSON.stringify and
// Promise whatever the program does to the globals. A plain value passes through
// Promise.resolve unchanged; a promise is waited for.
const char* const settleSource = "(function (stringify, P) {"
                                 "  return function (value, sink) {"
                                 "    P.resolve(value).then(function (result) {"
                                 "      var text;"
                                 "      try { text = stringify(result); } catch (e) { sink.reject(String(e)); return; }"
                                 "      if (text === undefined) sink.resolve('', false); else sink.resolve(text, true);"
                                 "    }, function (error) { sink.reject(String(error)); });"
                                 "  };"
                                 "})(JSON.stringify, Promise)";

} // namespace

// What a script sees of the application: where its final value or its failure goes.
class ScriptSink : public QObject
{
    Q_OBJECT

public:
    ScriptSink(std::shared_ptr<ScriptReceiver> receiver, QObject* parent)
        : QObject(parent)
        , _receiver(std::move(receiver))
    { }

    Q_INVOKABLE void resolve(const QString& jsonText, bool hasValue) { _receiver->resolve(jsonText, hasValue); }
    Q_INVOKABLE void reject(const QString& error) { _receiver->reject(error); }

private:
    std::shared_ptr<ScriptReceiver> _receiver;
};

class JsScriptMachine : public QObject, public ScriptMachine
{
public:
    void run(const QString& program, std::shared_ptr<ScriptReceiver> receiver) override
    {
        QJSValue settle = _engine.evaluate(QString::fromLatin1(settleSource));
        QStringList stackTrace;
        QJSValue result = _engine.evaluate(program, QString(), 1, &stackTrace);
        if (result.isError() || !stackTrace.isEmpty()) {
            receiver->reject(result.toString());
            return;
        }
        auto* sink = new ScriptSink(receiver, this);
        QJSValue call = settle.call({ result, _engine.newQObject(sink) });
        if (call.isError())
            receiver->reject(call.toString());
    }

    void interrupt() override { _engine.setInterrupted(true); }
    void deleteLater() override { QObject::deleteLater(); }

private:
    QJSEngine _engine;
};

class ScriptModule : public QObject, public ScriptMachineFactory
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID KarvoScriptMachineFactory_iid)
    Q_INTERFACES(karvo::ScriptMachineFactory)

public:
    ScriptMachine* createMachine() override { return new JsScriptMachine; }
};

} // namespace karvo

#include "script_module.moc"
