// A small tree with one planted fault of each kind; 「コメント」 in a comment is no text.
const char* translated = Tr("訳あり");
const char* kept = N_("訳なし");
const char* bare = "むき出し";
const char* fuzzy =
    Tr("ぼやけ"
       "た訳");
const char* font = "ＭＳ Ｐゴシック";
const char* english = "Only English";
