#include "service/chat_scripts.h"

#include <initializer_list>
#include <utility>

#include <QFile>

#include "common/json.h"
#include "l10n/app_localizations.h"

using namespace Qt::StringLiterals;
using karvo::json::Json;
using karvo::json::qstr;
using karvo::json::str;

namespace karvo::chat {

namespace {

// Fills "{{NAME}}" markers in one pass, so a value that happens to hold a marker stays as it is.
QString fill(const QString& text, std::initializer_list<std::pair<QString, QString>> values)
{
    QString out;
    out.reserve(text.size());
    qsizetype at = 0;
    while (at < text.size()) {
        const qsizetype open = text.indexOf(u"{{"_s, at);
        if (open < 0)
            break;
        const qsizetype close = text.indexOf(u"}}"_s, open + 2);
        if (close < 0)
            break;
        const QString name = text.mid(open + 2, close - open - 2);
        out += text.mid(at, open - at);
        bool found = false;
        for (const auto& [key, value] : values) {
            if (key == name) {
                out += value;
                found = true;
                break;
            }
        }
        if (!found)
            out += text.mid(open, close + 2 - open);
        at = close + 2;
    }
    out += text.mid(at);
    return out;
}

Json text(const QString& value)
{
    return str(value);
}

// The attributes as one JSON object, in their order.
Json object(const ChatAttributes& attributes)
{
    Json out = Json::object();
    for (const auto& [key, value] : attributes)
        out[str(key)] = text(value);
    return out;
}

// A JSON value written as a JavaScript literal.
QString jsLiteral(const Json& value)
{
    QString out = qstr(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    out.replace(QChar(0x2028), u"\\u2028"_s);
    out.replace(QChar(0x2029), u"\\u2029"_s);
    return out;
}

} // namespace

// ---- literals and wrappers --------------------------------------------------------------

QString jsStringLiteral(const QString& value)
{
    return jsLiteral(text(value));
}

QString wrapFunctionBody(const QString& body)
{
    // The body ends on its own line: a trailing line comment must not swallow the closing.
    return u"(function () {\n"
           "  try {\n"
           "    var value = (function () {\n"_s
        + body
        + u"\n    })();\n"
          "    return { ok: true, value: value === undefined ? null : value };\n"
          "  } catch (error) {\n"
          "    return { ok: false, error: String(error && error.message ? error.message : error) };\n"
          "  }\n"
          "})();"_s;
}

QString bridgeScript()
{
    static const QString script = [] {
        QFile file(u":/qtwebchannel/qwebchannel.js"_s);
        QString channel;
        if (file.open(QIODevice::ReadOnly))
            channel = QString::fromUtf8(file.readAll());
        const QString shim = uR"js(
(function () {
  if (window.{{NAME}} || typeof QWebChannel === 'undefined' || !window.qt || !qt.webChannelTransport)
    return;
  var bridge = null;
  var waiting = [];
  new QWebChannel(qt.webChannelTransport, function (channel) {
    bridge = channel.objects.{{NAME}};
    waiting.splice(0).forEach(function (call) { call(); });
  });
  var api = {
    callHandler: function (name) {
      var args = Array.prototype.slice.call(arguments, 1);
      return new Promise(function (resolve) {
        var call = function () { bridge.invoke(String(name), args, resolve); };
        if (bridge)
          call();
        else
          waiting.push(call);
      });
    }
  };
  Object.defineProperty(window, '{{NAME}}', { value: Object.freeze(api) });
})();
)js"_s;
        return channel + fill(shim, { { u"NAME"_s, QString::fromUtf16(bridgeName) } });
    }();
    return script;
}

// ---- Crisp ------------------------------------------------------------------------------

namespace {

// What Crisp is told of the user, for the upload page and the set-up script alike.
Json crispData(const CrispSetup& setup)
{
    Json data = Json::object();
    data["webid"] = text(setup.websiteId);
    data["name"] = text(setup.name);
    data["email"] = text(setup.email);
    data["session_data"] = object(setup.sessionData);
    return data;
}

} // namespace

QString crispUploadInfo(const CrispSetup& setup)
{
    return qstr(crispData(setup).dump(-1, ' ', false, Json::error_handler_t::replace));
}

QString crispInitializedCheck()
{
    return u"return window.crispInitialized === true;"_s;
}

QString crispSetupScript(const CrispSetup& setup)
{
    const Json data = crispData(setup);
    static const QString script = uR"js(
window.CRISP_RUNTIME_CONFIG = { lock_maximized: true, cross_origin_cookies: true };
var bridge = window.{{BRIDGE}};
async function setUpCrisp(data) {
  try {
    if (window.crispInitialized)
      return true;
    window.$crisp = [];
    window.CRISP_WEBSITE_ID = data.webid;
    await new Promise(function (resolve, reject) {
      var script = document.createElement('script');
      script.src = {{LOADER}};
      script.async = true;
      script.onload = resolve;
      script.onerror = function () { reject(new Error('Crisp loader failed to load')); };
      (document.head || document.documentElement).appendChild(script);
    });
    if (data.email)
      window.$crisp.push(['set', 'user:email', [data.email]]);
    if (data.name)
      window.$crisp.push(['set', 'user:nickname', [data.name]]);
    if (data.session_data)
      window.$crisp.push(['set', 'session:data', [Object.entries(data.session_data)]]);
    window.$crisp.push(['on', 'message:received', function (message) {
      if (message && message.content && bridge)
        bridge.callHandler('onAgentMessage', String(message.content));
    }]);
    window.crispInitialized = true;
    if (bridge)
      bridge.callHandler('onLoad');
    return true;
  } catch (error) {
    console.error('Crisp setup failed: ' + error);
    return false;
  }
}
(async function () {
  try {
    var done = await setUpCrisp({{DATA}});
    if (!done)
      throw new Error('Crisp initialization failed');
  } catch (error) {
    console.error(String(error));
  }
})();
return true;
)js"_s;
    return fill(script,
        { { u"BRIDGE"_s, QString::fromUtf16(bridgeName) },
            { u"LOADER"_s, jsStringLiteral(setup.loaderUrl.toString(QUrl::FullyEncoded)) },
            { u"DATA"_s, jsLiteral(data) } });
}

// ---- Chatwoot ---------------------------------------------------------------------------

QString chatwootInitializedCheck()
{
    return u"return window.chatwootInitialized === true;"_s;
}

QString chatwootSetupScript(const QString& baseUrl, const QString& websiteToken, const ChatAttributes& attributes)
{
    static const QString script = uR"js(
if (window.chatwootInitialized)
  return true;
var bridge = window.{{BRIDGE}};
function report(name, value) {
  if (bridge)
    bridge.callHandler(name, value);
}
var BASE_URL = {{BASE_URL}};
var WEBSITE_TOKEN = {{TOKEN}};
var ATTRIBUTES = {{ATTRIBUTES}};
try {
  window.chatwootSettings = { hideMessageBubble: true, position: 'right', locale: 'zh_CN', type: 'expanded_bubble', darkMode: 'auto' };
  if (!document.head)
    document.documentElement.appendChild(document.createElement('head'));
  if (!document.body)
    document.documentElement.appendChild(document.createElement('body'));
  var holderStyle = 'position: fixed !important; top: 0 !important; left: 0 !important; right: 0 !important;'
    + ' bottom: 0 !important; width: 100% !important; height: 100% !important; max-width: none !important;'
    + ' max-height: none !important; z-index: 9999 !important; border-radius: 0 !important; box-shadow: none !important;';
  var frameStyle = 'position: absolute !important; top: 0 !important; left: 0 !important; width: 100% !important;'
    + ' height: 100% !important; border: none !important; border-radius: 0 !important;';
  var style = document.createElement('style');
  style.textContent = ''
    + 'html, body { margin: 0; padding: 0; overflow: hidden;'
    + ' font-family: -apple-system, BlinkMacSystemFont, "Segoe UI", Roboto, "Helvetica Neue", Arial, sans-serif; }'
    + '#chatwoot-widget-container { width: 100%; height: 100vh; }'
    + '#loading { position: absolute; top: 50%; left: 50%; transform: translate(-50%, -50%); text-align: center; color: #888; }'
    + '#loading .spinner { width: 40px; height: 40px; margin: 0 auto 16px; border: 4px solid #eee;'
    + ' border-top-color: #1f93ff; border-radius: 50%; animation: karvo-spin 2s linear infinite; }'
    + '@keyframes karvo-spin { to { transform: rotate(360deg); } }'
    + '.woot-widget-holder { ' + holderStyle + ' }'
    + '.woot-widget-bubble, .woot--close { display: none !important; }'
    + 'iframe[src*="chatwoot"] { width: 100% !important; height: 100% !important; border: none !important; border-radius: 0 !important; }'
    + '.woot-widget-holder iframe { ' + frameStyle + ' }';
  document.head.appendChild(style);
  var container = document.createElement('div');
  container.id = 'chatwoot-widget-container';
  var loading = document.createElement('div');
  loading.id = 'loading';
  var spinner = document.createElement('div');
  spinner.className = 'spinner';
  var label = document.createElement('div');
  label.textContent = {{LOADING_TEXT}};
  loading.appendChild(spinner);
  loading.appendChild(label);
  container.appendChild(loading);
  document.body.appendChild(container);

  function openChat() {
    if (window.chatwootSDK && typeof window.chatwootSDK.toggle === 'function') {
      window.chatwootSDK.toggle('open');
    } else if (window.$chatwoot && typeof window.$chatwoot.toggle === 'function') {
      window.$chatwoot.toggle('open');
    } else {
      var bubble = document.querySelector('.woot-widget-bubble')
        || document.querySelector('[data-widget="chatwoot"]')
        || document.querySelector('.chatwoot-widget-bubble');
      if (bubble)
        bubble.click();
    }
    setTimeout(function () {
      var holder = document.querySelector('.woot-widget-holder');
      if (holder) {
        holder.setAttribute('style', holderStyle);
        var frame = holder.querySelector('iframe');
        if (frame)
          frame.setAttribute('style', frameStyle);
      }
      var shownBubble = document.querySelector('.woot-widget-bubble');
      if (shownBubble)
        shownBubble.style.setProperty('display', 'none', 'important');
    }, 1000);
  }

  var sdk = document.createElement('script');
  sdk.src = BASE_URL + '/packs/js/sdk.js';
  sdk.async = true;
  sdk.onload = function () {
    try {
      if (!window.chatwootSDK)
        throw new Error({{SDK_MISSING_TEXT}});
      window.chatwootSDK.run({ websiteToken: WEBSITE_TOKEN, baseUrl: BASE_URL });
      setTimeout(function () {
        try {
          var chatwoot = window.$chatwoot;
          if (ATTRIBUTES.identifier && chatwoot && typeof chatwoot.setUser === 'function')
            chatwoot.setUser(ATTRIBUTES.identifier, ATTRIBUTES);
          if (chatwoot && typeof chatwoot.setCustomAttributes === 'function')
            chatwoot.setCustomAttributes(ATTRIBUTES);
        } catch (error) {
          console.error('Chatwoot user set-up failed: ' + error);
        }
        setTimeout(function () {
          try {
            openChat();
          } catch (error) {
            console.error('Chatwoot open failed: ' + error);
          }
          loading.style.display = 'none';
          window.chatwootInitialized = true;
          report('onChatwootReady');
        }, 500);
      }, 2000);
    } catch (error) {
      report('onError', error && error.message ? error.message : String(error));
    }
  };
  sdk.onerror = function () {
    report('onError', {{SDK_FAILED_TEXT}});
  };
  document.head.appendChild(sdk);
} catch (error) {
  report('onError', error && error.message ? error.message : String(error));
}
return true;
)js"_s;
    return fill(script,
        { { u"BRIDGE"_s, QString::fromUtf16(bridgeName) }, { u"BASE_URL"_s, jsStringLiteral(baseUrl) },
            { u"TOKEN"_s, jsStringLiteral(websiteToken) }, { u"ATTRIBUTES"_s, jsLiteral(object(attributes)) },
            { u"LOADING_TEXT"_s, jsStringLiteral(l10n().loadingCustomerService()) },
            { u"SDK_MISSING_TEXT"_s, jsStringLiteral(l10n().chatwootSdkMissing()) },
            { u"SDK_FAILED_TEXT"_s, jsStringLiteral(l10n().chatwootSdkLoadFailed()) } });
}

} // namespace karvo::chat
