#pragma once

#include <QByteArray>

// A settings store as an older release left it: the whole document under "config" with text
// ids, the core patch under its own key, no data version. Auto-run is on and the patch moves
// the mixed port off the default, so a run never competes for a port that is in use.
inline QByteArray legacyPreferences()
{
    return QByteArrayLiteral(
        "{\"config\": \"{\\\"profiles\\\": [{\\\"id\\\": \\\"old-1\\\", \\\"label\\\": \\\"Legacy\\\", "
        "\\\"url\\\": \\\"\\\", \\\"autoUpdateDuration\\\": 86400000000}], "
        "\\\"currentProfileId\\\": \\\"old-1\\\", \\\"proxiesStyle\\\": {}, "
        "\\\"appSetting\\\": {\\\"autoRun\\\": true}}\", "
        "\"clash_config\": \"{\\\"mixed-port\\\": 17892}\"}");
}

inline QByteArray legacyProfileYaml()
{
    return QByteArrayLiteral(
        "mixed-port: 7892\n"
        "proxies:\n"
        "  - {name: legacy-node, type: ss, server: 127.0.0.1, port: 9, cipher: none, password: x}\n"
        "proxy-groups:\n"
        "  - {name: Proxy, type: select, proxies: [legacy-node, DIRECT]}\n"
        "rules:\n"
        "  - MATCH,Proxy\n");
}

// The stand-in core writes a mark to its standard error when it is configured and when it is
// switched on; the application relays the core's standard error to its own log.
inline QByteArray coreMarks()
{
    return QByteArrayLiteral("{\"setupConfig\": {\"stderr\": \"mark: setupConfig\\n\"}, "
                             "\"startListener\": {\"stderr\": \"mark: startListener\\n\"}}");
}
