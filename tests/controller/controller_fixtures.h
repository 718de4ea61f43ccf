#pragma once

#include <QString>

// A profile the stand-in core can parse: two proxies on local ports and one selector group.
inline QString controllerProfileYaml(quint16 fastPort, quint16 slowPort)
{
    return QString::fromUtf8(
        "mixed-port: 7892\n"
        "proxies:\n"
        "  - {name: fast-node, type: ss, server: 127.0.0.1, port: %1, cipher: none, password: s3cret}\n"
        "  - {name: slow-node, type: ss, server: 127.0.0.1, port: %2, cipher: none, password: s3cret}\n"
        "proxy-groups:\n"
        "  - {name: Proxy, type: select, proxies: [fast-node, slow-node, DIRECT]}\n"
        "rules:\n"
        "  - MATCH,Proxy\n")
        .arg(fastPort)
        .arg(slowPort);
}

inline const char* throwingScript = "function main(config) { throw new Error('script broke'); }";
inline const char* loopingScript = "function main(config) { for (;;) {} }";
inline const char* renamingScript = "function main(config) { config['proxy-groups'][0].name = 'Scripted'; config.rules "
                                    "= ['MATCH,Scripted']; return config; }";
