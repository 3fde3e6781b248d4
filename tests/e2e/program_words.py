"""The program's words as the end-to-end tests expect them, in the language of their session.

The tests name what they look for by the program's Japanese texts; say("en", text) gives the
English an English desktop shows (po/en.po's words, written out so that a test reads as what a
user sees; english_test.py holds the table to the catalogue). Texts without a Japanese character
("Rch", "Paint", "10 msec") are the same in both languages.
"""

import re

import accessibility

# A character of the Japanese scripts: kana, ideographs, and full-width forms and punctuation.
JAPANESE = re.compile("[\u3000-\u30ff\u4e00-\u9fff\uff00-\uffef]")

ENGLISH = {
    # Both windows.
    "キャンバス": "Canvas", "消去": "Clear", "イメージ一覧": "Images", "イメージ%d": "Image %d",
    **{"イメージ%d" % i: "Image %d" % i for i in range(1, 11)},
    "モード": "Mode", "ペンサイズ": "Pen size", "ステータスバー": "Status bar",
    "生成波形": "Generated wave", "生成": "Generate", "ログ": "Log", "間隔": "Interval",
    "再生": "Play", "停止": "Stop", "チャンネル": "Channels", "モノラル": "Mono",
    "ステレオ": "Stereo", "再生位置": "Position", "再生位置 %d秒": "Position %ds",
    "再生位置 0秒": "Position 0s", "生成波形 Rch": "Generated wave Rch",
    "決定": "Confirm", "完了！": "Done!", "ファイル出力中...": "Writing file...",
    "出力ファイル：%s": "Output file: %s",
    # The popup menus.
    "新規作成": "New", "開く...": "Open...", "保存...": "Save...",
    "ボリュームコントロール": "Volume Control", "オーディオのプロパティ": "Audio Settings",
    "コピー": "Copy", "貼り付け": "Paste", "画像の書き出し...": "Export Pictures...",
    "画像の読み込み...": "Import Pictures...",
    "ウェーブテーブルの書き出し...": "Export Wavetable...",
    "ウェーブテーブルの読み込み...": "Import Wavetable...", "鍵盤で演奏...": "Play on Keyboard...",
    # The window menu.
    "最小化": "Minimize", "閉じる": "Close", "ﾊﾞｰｼﾞｮﾝ情報": "About Sonoquill",
    # The window 鍵盤.
    "Sonoquill - 鍵盤": "Sonoquill - Keyboard", "鍵盤": "Keyboard",
    "オクターブ: %d": "Octave: %d", "オクターブ: 4": "Octave: 4", "オクターブ: 5": "Octave: 5",
    "オクターブ下げ": "Octave down", "オクターブ上げ": "Octave up",
    "イメージ": "Image", "選択中の画像に従う": "Follow the selected image", "音量": "Volume",
    "MIDI入力はありません": "No MIDI input",
    "出力: 既定のサウンドデバイス": "Output: default sound device",
    "鍵盤の音を出せません：%s": "The keyboard cannot sound: %s",
    "鍵盤の音が止まりました：%s": "The keyboard stopped sounding: %s",
}


def say(language, text):
    """`text`, one of the program's Japanese texts, as the program shows it in `language`."""
    if language == "ja" or not JAPANESE.search(text):
        return text
    if language != "en":
        raise ValueError("no words for the language %r" % language)
    if text not in ENGLISH:
        raise KeyError("no English for %r in program_words.ENGLISH" % text)
    return ENGLISH[text]


def japanese_in(nodes):
    """Every name, description and text with a Japanese character under `nodes` (accessibility
    nodes, see accessibility.py), as "role 'name' field: value" lines."""
    if isinstance(nodes, dict):
        nodes = [nodes]
    found = []
    for top in nodes:
        for node in accessibility.walk(top):
            for field in ("name", "description", "text"):
                if node.get(field) and JAPANESE.search(node[field]):
                    found.append("%s %r %s: %r" % (node["role"], node["name"], field, node[field]))
    return found
