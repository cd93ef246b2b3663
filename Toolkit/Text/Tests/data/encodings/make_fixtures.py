#!/usr/bin/env python3
# Writes the encoding fixtures: each original text (UTF-8 without a byte-order
# mark, "<name>.txt") in the other encodings a document may arrive in
# ("<name>.<encoding>.txt"). Run it
# again after changing a text; the files it writes are committed.
import codecs
import pathlib

here = pathlib.Path(__file__).parent

# Texts avoid capital accented letters in the Mac OS Roman files: their bytes
# read as accented small letters in Windows Latin 1 and would tip the scoring.
# Paragraph texts are separated by single line feeds, because the scoring
# counts a blank line in byte-order-less UTF-16 twice when read as 8-bit text.
TEXTS = {
    "german_sentence": "Über die Brücke gingen wir früh am Morgen, während die Sonne aufging.\n",
    "german_paragraphs": (
        "Über die Brücke gingen wir früh am Morgen, während die Sonne über den Hügeln aufging. "
        "Die Bäume waren grün, die Straßen still, und in der Ferne hörte man das Läuten der Glocken.\n"
        "Später tranken wir Kaffee und aßen frisches Brot mit Käse. Niemand hatte es eilig, "
        "und so saßen wir bis zum Mittag in der Sonne und sprachen über die Reise.\n"
    ),
    "french_sentence": "Le garçon a mangé une crème brûlée à côté de la fenêtre.\n",
    "french_paragraphs": (
        "Le garçon a mangé une crème brûlée à côté de la fenêtre, pendant que sa mère lisait un roman. "
        "Il était déjà tard, et la lumière du soir tombait sur les toits de la ville.\n"
        "Après le dîner, ils sont allés se promener près de la rivière où les pêcheurs rangeaient leurs filets. "
        "Personne ne parlait, mais tout le monde était content.\n"
    ),
    "spanish_sentence": "El niño comió piña y bebió un café en la montaña.\n",
    "spanish_paragraphs": (
        "El niño comió piña y bebió un café en la montaña mientras su abuela contaba historias del pueblo. "
        "¿Quién sabe cuántos años tenía aquella casa? Nadie lo recordaba.\n"
        "Por la tarde bajaron al río, donde el agua estaba fría y clara. ¡Qué día tan bonito! "
        "Volvieron a casa cansados pero felices, con la canción de la fiesta en la cabeza.\n"
    ),
    "russian_sentence": "Мы шли по мосту рано утром, когда солнце поднималось над холмами.\n",
    "russian_paragraphs": (
        "Мы шли по мосту рано утром, когда солнце поднималось над холмами. Деревья были зелёными, "
        "улицы тихими, а вдали слышался звон колоколов.\n"
        "Потом мы пили чай и ели свежий хлеб с сыром. Никто никуда не спешил, и мы сидели на солнце "
        "до полудня, разговаривая о дороге и о друзьях, которые ждали нас дома.\n"
    ),
    "czech_sentence": "Šli jsme přes most brzy ráno, když slunce vycházelo nad kopci.\n",
    "czech_paragraphs": (
        "Šli jsme přes most brzy ráno, když slunce vycházelo nad kopci. Stromy byly zelené, ulice tiché "
        "a v dálce bylo slyšet zvonění zvonů.\n"
        "Potom jsme pili kávu a jedli čerstvý chléb se sýrem. Nikdo nikam nespěchal, a tak jsme seděli "
        "na slunci až do poledne a povídali si o cestě a o přátelích, kteří na nás čekali doma.\n"
    ),
    "japanese_sentence": "私たちは朝早く橋を渡り、丘の上に太陽が昇るのを見ました。\n",
    "japanese_paragraphs": (
        "私たちは朝早く橋を渡り、丘の上に太陽が昇るのを見ました。木々は緑で、通りは静かで、遠くから鐘の音が聞こえました。\n"
        "それからお茶を飲み、焼きたてのパンとチーズを食べました。誰も急いでいなかったので、昼まで日なたに座って旅の話をしました。\n"
    ),
    # Korean in ISO-2022-KR: 7-bit bytes that read as ASCII unless the
    # escape of its double-byte set is noticed.
    "korean_sentence": "우리는 아침 일찍 다리를 건너 언덕 위로 해가 뜨는 것을 보았습니다.\n",
    # ASCII text: its UTF-16 without a byte-order mark is valid UTF-8 too.
    "english_sentence": "We crossed the bridge early in the morning, while the sun rose over the hills.\n",
    "english_paragraphs": (
        "We crossed the bridge early in the morning, while the sun rose over the hills. The trees were "
        "green, the streets quiet, and far away we heard the bells ringing.\n"
        "Later we drank coffee and ate fresh bread with cheese. Nobody was in a hurry, so we sat in the "
        "sun until noon and talked about the journey.\n"
    ),
    # Typographic punctuation: in Windows Latin 1 these bytes read as Mac OS
    # Roman letters that the language scoring counts.
    "english_quotes": (
        "\u201cIt\u2019s late,\u201d she said \u2013 and we didn\u2019t argue. We\u2019ll see\u2026 "
        "The \u2018old\u2019 house \u2014 John\u2019s \u2014 stood empty.\n"
    ),
    "french_quotes": (
        "\u201cJ\u2019ai mang\u00e9 une cr\u00e8me br\u00fbl\u00e9e\u201d, dit-il \u2013 puis il "
        "s\u2019en alla\u2026 L\u2019hiver \u00e9tait d\u00e9j\u00e0 l\u00e0.\n"
    ),
}

# (file suffix, Python codec, prefix bytes)
WESTERN = [
    ("utf8_bom", "utf-8", codecs.BOM_UTF8),
    ("utf16le", "utf-16-le", b""),
    ("utf16le_bom", "utf-16-le", codecs.BOM_UTF16_LE),
    ("utf16be", "utf-16-be", b""),
    ("utf16be_bom", "utf-16-be", codecs.BOM_UTF16_BE),
    ("windows1252", "cp1252", b""),
    ("latin1", "latin-1", b""),
    ("macroman", "mac_roman", b""),
]
ENCODINGS = {
    "german": WESTERN,
    "french": WESTERN,
    "spanish": WESTERN,
    "russian": [("windows1251", "cp1251", b""), ("koi8r", "koi8_r", b"")],
    "czech": [("windows1250", "cp1250", b""), ("utf16le_bom", "utf-16-le", codecs.BOM_UTF16_LE)],
    "japanese": [("shiftjis", "shift_jis", b""), ("utf8_bom", "utf-8", codecs.BOM_UTF8),
                 ("iso2022jp", "iso2022_jp", b"")],
    "korean": [("iso2022kr", "iso2022_kr", b""), ("euckr", "euc_kr", b"")],
    "english": [("utf16le", "utf-16-le", b""), ("utf16be", "utf-16-be", b"")],
}
QUOTES = [("windows1252", "cp1252", b""), ("macroman", "mac_roman", b""), ("utf16le", "utf-16-le", b"")]

for name, text in TEXTS.items():
    (here / f"{name}.txt").write_bytes(text.encode("utf-8"))
    language = name.split("_")[0]
    for suffix, codec, prefix in QUOTES if name.endswith("_quotes") else ENCODINGS[language]:
        (here / f"{name}.{suffix}.txt").write_bytes(prefix + text.encode(codec))
