"""What a window's texts say about its language: Chinese, Japanese or Korean script on an
English window that neither the service's data nor the catalog itself put there, count
texts whose form disagrees with their number ("1 minutes ago", "2 минут назад"), and English
words in a message of a window in another script ("Ошибка входа: Connection closed").

Run as a script it checks itself on a small table of cases.
"""

import json
import os
import re

SOURCE = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# Han, kana, Hangul and the CJK punctuation and full-width forms.
LATIN_WORD = re.compile(r"[A-Za-z]{2,}")
CJK_RUN = re.compile("[\u1100-\u11ff\u2e80-\u2fdf\u3000-\u30ff\u3100-\u31ff\u3400-\u4dbf"
                     "\u4e00-\u9fff\uac00-\ud7af\uf900-\ufaff\uff00-\uffef]+")


def plural_form(locale, number):
    """The form a number takes: English one/other, Russian one/few/many, else other."""
    n = abs(number)
    language = locale.split("_")[0]
    if language == "en":
        return "one" if n == 1 else "other"
    if language == "ru":
        if n % 10 == 1 and n % 100 != 11:
            return "one"
        if 2 <= n % 10 <= 4 and not 12 <= n % 100 <= 14:
            return "few"
        return "many"
    return "other"


def read_catalog(locale):
    texts = {}
    with open(os.path.join(SOURCE, "app/l10n/catalogs", f"{locale}.tsv"), encoding="utf-8") as f:
        for line in f.read().splitlines():
            key, _, text = line.partition("\t")
            texts[key] = text.replace("\\n", "\n").replace("\\t", "\t").replace("\\\\", "\\")
    return texts


def service_strings():
    """Every text the demo service sends (its fixtures), which the window shows as it is."""
    found = []
    for folder, _, files in os.walk(os.path.join(SOURCE, "standin/service/fixtures")):
        for name in files:
            with open(os.path.join(folder, name), encoding="utf-8", errors="ignore") as f:
                raw = f.read()
            found.append(raw)
            if name.endswith(".json"):
                try:
                    found.append(json.dumps(json.loads(raw), ensure_ascii=False))
                except ValueError:
                    pass
    return "\n".join(found)


class LanguageCheck:
    def __init__(self, locale, texts=None, english=None, allowed_script=None):
        self.locale = locale
        texts = texts if texts is not None else read_catalog(locale)
        english = english if english is not None else read_catalog("en")
        # CJK is at home on a window in those languages; elsewhere only in the service's data
        # and in what the catalog itself writes that way (the languages' own names).
        self.check_script = locale.split("_")[0] not in ("zh", "ja", "ko")
        if allowed_script is None:
            allowed_script = service_strings() + "\n".join(texts.values())
        self.allowed_script = allowed_script
        self.own_latin = set()
        for text in texts.values():
            self.own_latin.update(LATIN_WORD.findall(re.sub(r"\{[A-Za-z]+\}", "", text)))
        # Count texts: the keys English writes a "one" form for.
        self.counts = {}
        for key in english:
            if not key.endswith("_one"):
                continue
            base = key[:-4]
            forms = {"other": texts[base]}
            for form in ("one", "few"):
                if f"{base}_{form}" in texts:
                    forms[form] = texts[f"{base}_{form}"]
            forms["many"] = texts[base]
            self.counts[base] = forms

    @staticmethod
    def _pattern(text):
        pieces = re.split(r"\{[A-Za-z]+\}", text)
        return re.compile(r"(?<![\d\w])" + r"(\d+)".join(re.escape(p) for p in pieces) + r"(?!\w)")

    @staticmethod
    def _filled(text, number):
        return re.sub(r"\{[A-Za-z]+\}", str(number), text)

    def english_words(self, text):
        """Latin words in a text of a language written in another script, other than those its
        own catalog writes so (names such as "DNS" or "URL")."""
        if self.locale.split("_")[0] == "en":
            return []
        return [word for word in LATIN_WORD.findall(text) if word not in self.own_latin]

    def faults(self, text):
        found = []
        if self.check_script:
            for run in CJK_RUN.findall(text):
                if run not in self.allowed_script:
                    found.append(f"'{run}' in '{text}'")
        for key, forms in self.counts.items():
            for written in set(forms.values()):
                if written.count("{") != 1:
                    continue
                for match in self._pattern(written).finditer(text):
                    number = int(match.group(1))
                    wanted = self._filled(forms.get(plural_form(self.locale, number), forms["other"]), number)
                    if match.group(0) != wanted:
                        found.append(f"{key}: '{match.group(0)}' for {number}, wants '{wanted}'")
        return found


def self_test():
    english = {"minutesAgo": "{count} minutes ago", "minutesAgo_one": "{count} minute ago",
               "zh_CN": "中文简体"}
    russian = {"minutesAgo": "{count} минут назад", "minutesAgo_one": "{count} минуту назад",
               "minutesAgo_few": "{count} минуты назад", "zh_CN": "中文简体"}
    en = LanguageCheck("en", english, english, "春节客服安排\n中文简体")
    ru = LanguageCheck("ru", russian, english, "")
    cases = [
        (en, "1 minute ago", 0), (en, "1 minutes ago", 1), (en, "21 minutes ago", 0),
        (en, "Updated 2 minutes ago", 0), (en, "2 minute ago", 1),
        (en, "春节客服安排 · 1 hour", 0), (en, "4秒后重试 (2/5)", 1), (en, "中文简体", 0),
        (ru, "1 минуту назад", 0), (ru, "21 минуту назад", 0), (ru, "22 минуты назад", 0),
        (ru, "11 минут назад", 0), (ru, "1 минут назад", 1), (ru, "2 минут назад", 1),
        (ru, "5 минуты назад", 1), (ru, "4秒后重试", 1), (en, "1Seconds", 0),
    ]
    wrong = [(c.locale, text, c.faults(text)) for c, text, count in cases if len(c.faults(text)) != count]
    russian_words = LanguageCheck("ru", {"loginFailed": "Ошибка входа", "testUrl": "Тестовый URL"}, {}, "")
    for text, words in [("Ошибка входа: Сервер закрыл соединение", []),
                        ("Ошибка входа: Connection closed", ["Connection", "closed"]),
                        ("Тестовый URL", [])]:
        if russian_words.english_words(text) != words:
            wrong.append(("ru", text, russian_words.english_words(text)))
    for case in wrong:
        print("unexpected:", case)
    return 1 if wrong else 0


if __name__ == "__main__":
    raise SystemExit(self_test())
