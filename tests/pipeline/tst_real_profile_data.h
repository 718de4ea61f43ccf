#pragma once

// Profiles as the core parses them; kept out of the test source so that moc never tokenises them.

inline const char* const orderedProfile = R"({"mixed-port":1,"proxies":[{"name":"a"}],"rules":["MATCH,DIRECT"],
            "proxy-groups":[],"mode":"global","tun":{"mtu":9000},"global-ua":"theirs","custom":{"x":1}})";

inline const char* const patchedProfile = R"({"sniffer":{"enable":true,"sniff":{"HTTP":{"ports":[80,"8080-8880"]},
            "TLS":{"ports":"443"},"QUIC":null}},"proxy-providers":{"unset":null},"hosts":{"a.com":"9.9.9.9","keep.com":"1.2.3.4"}})";

inline const char* const providersProfile = R"({
            "proxy-providers":{
                "sub":{"type":"http","url":"https://sub.test/p?token=1","path":"/etc/passwd"},
                "local":{"type":"file","path":"./providers/local.yaml"},
                "inside":{"type":"file","path":"/home/u/profiles/providers/7/x.yaml"},
                "up":{"type":"file","path":"../../etc/shadow"},
                "abs":{"type":"file","path":"/etc/hosts"},
                "tilde":{"type":"file","path":"~/x"},
                "nourl":{"type":"http","path":"providers/../../out"},
                "inline":{"type":"inline","payload":[]}},
            "rule-providers":{"r":{"type":"http","behavior":"domain","url":"https://rules.test/r.yaml"}}})";
