<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja">
<context>
    <name>CommandLine</name>
    <message>
        <source>Five pages of fifteen text boxes, each with a Copy button that puts its text on
the clipboard. The pages are the files pvx1.txt to pvx5.txt in the page folder:
FOLDER if it is given, your own folder with --user-folder, and the current
folder otherwise.</source>
        <translation>15 個のテキストボックスが 5 ページ分あるスニペットパッドです。各ボックスの「Copy」
ボタンで、その内容をクリップボードにコピーします。ページはページフォルダーの
ファイル pvx1.txt から pvx5.txt に記憶されます。ページフォルダーは、FOLDER を
指定したときはそのフォルダー、--user-folder を指定したときはあなた専用の
フォルダー、どちらもないときは現在のフォルダーです。</translation>
    </message>
    <message>
        <source>Keep the pages in your own folder, %1, which is created when first used. The desktop menu starts the program this way.</source>
        <translation>ページをあなた専用のフォルダー %1 に記憶します (初めて使うときに作成されます)。デスクトップのメニューからはこの方法で起動します。</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>このヘルプを表示して終了します。</translation>
    </message>
    <message>
        <source>Show the version and exit.</source>
        <translation>バージョンを表示して終了します。</translation>
    </message>
    <message>
        <source>The page folder, instead of the current folder.</source>
        <translation>現在のフォルダーの代わりに使うページフォルダーです。</translation>
    </message>
    <message>
        <source>Give one page folder, not %1.</source>
        <translation>ページフォルダーは 1 つだけ指定してください (%1 個指定されています)。</translation>
    </message>
    <message>
        <source>Give either a FOLDER or --user-folder, not both.</source>
        <translation>FOLDER と --user-folder は、どちらか一方だけを指定してください。</translation>
    </message>
    <message>
        <source>%1: %2
Try &apos;%1 --help&apos; for more information.
</source>
        <translation>%1: %2
詳しくは &apos;%1 --help&apos; を実行してください。
</translation>
    </message>
    <message>
        <source>%1: there is no folder %2.
Create it first, or give a folder that exists.
</source>
        <translation>%1: フォルダー %2 がありません。
先にフォルダーを作成するか、存在するフォルダーを指定してください。
</translation>
    </message>
    <message>
        <source>%1: %2 is a file, not a folder.
Give the folder that holds the page files.
</source>
        <translation>%1: %2 はファイルで、フォルダーではありません。
ページファイルを置くフォルダーを指定してください。
</translation>
    </message>
    <message>
        <source>%1: the folder %2 cannot be opened: no permission.
</source>
        <translation>%1: フォルダー %2 を開けません。アクセス権がありません。
</translation>
    </message>
    <message>
        <source>%1: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session.
</source>
        <translation>%1: ウィンドウを表示するディスプレイがありません (DISPLAY も WAYLAND_DISPLAY も設定されていません)。デスクトップのセッションから起動してください。
</translation>
    </message>
    <message>
        <source>The page folder %1 cannot be created or opened. Check that you may write in the folder above it.</source>
        <translation>ページフォルダー %1 を作成できないか、開けません。その親フォルダーに書き込めるか確認してください。</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Line %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>メモ</translation>
    </message>
    <message>
        <source>Page %1</source>
        <translation>ページ %1</translation>
    </message>
    <message>
        <source>記憶 (store the page)</source>
        <translation>記憶 (ページをファイルに書き込む)</translation>
    </message>
    <message>
        <source>Copy memo</source>
        <translation>メモをコピー</translation>
    </message>
    <message>
        <source>Copy line %1</source>
        <translation>%1 行目をコピー</translation>
    </message>
</context>
<context>
    <name>Toolkit</name>
    <message>
        <source>Page folder: %1</source>
        <translation>ページフォルダー: %1</translation>
    </message>
    <message>
        <source>Store</source>
        <translation>記憶</translation>
    </message>
    <message>
        <source>Don&apos;t Store</source>
        <translation>記憶しない</translation>
    </message>
</context>
</TS>
