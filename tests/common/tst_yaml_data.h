#pragma once

// Values that trip naive YAML writers: keys YAML reads as other types, indicators,
// texts needing escapes or block scalars whose indentation cannot be detected.
// Kept out of the test source so that moc never tokenises these texts.
inline const char* const awkwardValues[] = {
    R"({"yes":"no","on":"off","Null":"~","0x1F":"0o17","1e5":"1_000",".inf":".nan","+1":"-"})",
    R"({"":"","'q'":"\"","!tag":"`tick`","@at":"%p","---":"...",":colon":"?q","a\tb":"tab\there"})",
    R"({"multi":"a\n  b\n","lead":"  indented\nsecond","blank first":"\nx","two trailing":"a\n\n","only lf":"\n"})",
    R"({"cr":"a\r\nb","ctrl":"\u0001\u001f\u007f","nel":"a\u0085b","ls":"a\u2028b","bom":"\ufeffx","crkey\r":1})",
    R"({"trailing space line":"a\n  \nb","spaces only":"   ","hash":"a #b","unicode":"中文 ✓ 🚀"})",
    R"({"numbers":[0,-1,9007199254740993,18446744073709551615,0.1,-2.5e-10,1e300,1.0],"bools":[true,false,null]})",
    R"({"deep":{"a":[{"b":[{"c":{"d":["x",{"e":[]}]}}]}]},"top":[[["z"]]]})",
    // Whole documents that are one text, a number or a list.
    R"("plain")",
    R"("line1\nline2\n")",
    R"("a\n---\n...\nb")",
    R"("---")",
    R"("")",
    R"("  lead\nx")",
    R"(12)",
    R"(1e300)",
    R"(null)",
    R"([{"a":1},{"b":[{"c":"d","e":[{"f":null}]}]},[],{}])",
    R"([[{"x":[["y"]]}]])",
    // Keys some reader takes for a number, boolean, timestamp, merge key or document marker.
    R"({"=":1,"<<":2,"2024-01-01":3,"2001-12-14 21:59:43.10 -5":4,"12:30":5,"0b101":6,"Y":7,"OFF":8,"..":9})",
    R"({"--- x":1,"... y":2,"tab\tkey":3,"1.":4,".5":5,"-0":6,"0o7":7,"+.5":8,"%TAG":9,"&a":10,"*b":11})",
    R"({"|":1,">":2,"a:b":3,"?x":4,"0755":5,"1_000":6,".NaN":7,"NULL":8,"e":9,"1e5":10,"-":11})",
    // Every kind of line break and control character in texts.
    R"({"lf":"a\nb","crlf":"a\r\nb","cr":"a\rb","nel":"a\u0085b","ls":"a\u2028b","ps":"a\u2029b"})",
    R"({"vt":"a\u000bb","ff":"a\u000cb","esc":"\u001b[0m","nul":"a\u0000b","del":"\u007f","bell":"\u0007"})",
    R"({"tab line":"a\n\tb","tab first":"\tx\ny","trailing blanks":"a  \nb  ","blank lines":"a\n  \n\nb\n"})",
};

struct EncodeCase
{
    const char* name;
    const char* value;
    const char* expected;
};

inline const EncodeCase encodeCases[] = {
    { "text value quoted", R"({"mode":"rule"})", "mode: \"rule\"\n" },
    { "keyword key quoted", R"({"true":1})", "\"true\": 1\n" },
    { "empty containers inline", R"({"a":{},"b":[]})", "a: {}\nb: []\n" },
    { "nested map and list",
        R"({"dns":{"enable":true,"nameserver":["1.1.1.1","8.8.8.8"]},"port":7892,"ratio":0.5,"x":null})",
        "dns:\n  enable: true\n  nameserver:\n    - \"1.1.1.1\"\n    - \"8.8.8.8\"\nport: 7892\nratio: 0.5\nx: "
        "null\n" },
    { "maps in a list", R"({"proxies":[{"name":"a","port":1},{"name":"b","port":2}]})",
        "proxies:\n  - name: \"a\"\n    port: 1\n  - name: \"b\"\n    port: 2\n" },
    { "list in a list", R"([["a","b"],[]])", "- - \"a\"\n  - \"b\"\n- []\n" },
    { "escapes", R"({"t":"a\"b\\c","e":""})", "t: \"a\\\"b\\\\c\"\ne: \"\"\n" },
    { "literal block with final line feed", R"({"s":"line1\nline2\n"})", "s: |\n  line1\n  line2\n" },
    { "literal block without final line feed", R"({"k":[{"s":"a\n\nb"}]})", "k:\n  - s: |-\n      a\n\n      b\n" },
    { "quoted keys",
        R"({"- a":1,"12":2,"-1.5":3,"a: b":4,"x #y":5,"end:":6,"#c":7," lead":8,"plain-key":9,"DOMAIN,google.com":10})",
        "\"- a\": 1\n\"12\": 2\n\"-1.5\": 3\n\"a: b\": 4\n\"x #y\": 5\n\"end:\": 6\n\"#c\": 7\n\" lead\": "
        "8\nplain-key: 9\n"
        "DOMAIN,google.com: 10\n" },
};

inline const char* const plainScalarsYaml = "a: 1\nb: '1'\nc: \"true\"\nd: true\ne: ~\nf: 0x10\ng: 1.5\nh: text\n";
inline const char* const plainScalarsJson = R"({"a":1,"b":"1","c":"true","d":true,"e":null,"f":16,"g":1.5,"h":"text"})";

// Tags the reader honours: "!!str" keeps the text as written.
struct TagCase
{
    const char* name;
    const char* yaml;
    const char* json;
};

inline const TagCase tagCases[] = {
    { "number", "a: !!str 12\n", R"({"a":"12"})" },
    { "boolean", "a: !!str true\n", R"({"a":"true"})" },
    { "null word", "a: !!str null\n", R"({"a":"null"})" },
    { "nothing", "a: !!str\nb: 1\n", R"({"a":"","b":1})" },
    { "in a list", "- !!str 0x10\n- !!str\n- 0x10\n", R"(["0x10","",16])" },
};

// Reads a JSON list of YAML documents from standard input with python3-yaml's safe loader and
// writes, for each, {"value": what it read} or {"error": why not}; a map key read as anything
// but a text is an error.
inline const char* const pythonReader = R"(
import json, sys, yaml
def check(value):
    if isinstance(value, dict):
        for key, item in value.items():
            if not isinstance(key, str):
                raise ValueError('key read as %s: %r' % (type(key).__name__, key))
            check(item)
    elif isinstance(value, list):
        for item in value:
            check(item)
readings = []
for document in json.loads(sys.stdin.buffer.read().decode('utf-8')):
    try:
        value = yaml.load(document, Loader=yaml.SafeLoader)
        check(value)
        json.dumps(value)
        readings.append({'value': value})
    except Exception as error:
        readings.append({'error': '%s: %s' % (type(error).__name__, error)})
sys.stdout.write(json.dumps(readings))
)";
