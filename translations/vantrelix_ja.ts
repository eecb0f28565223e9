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
        <translation>15 個のテキストボックスが 5 ページ分ある定型文パッドです。各ボックスの
「Copy」ボタンを押すと、その内容がクリップボードにコピーされます。ページは、
ページフォルダーのファイル「pvx1.txt」～「pvx5.txt」に記憶（保存）します。
ページフォルダーは、FOLDER を指定したときはそのフォルダー、--user-folder を
指定したときはユーザー専用のフォルダー、どちらも指定しないときは現在の
フォルダーです。</translation>
    </message>
    <message>
        <source>Started in the Windows folder or in the folder the program was installed in, it
keeps the pages in your own folder.</source>
        <translation>Windows のフォルダーや、プログラムをインストールしたフォルダーで起動したときは、
ページをユーザー専用のフォルダーに記憶します。</translation>
    </message>
    <message>
        <source>Keep the pages in your own folder, %1, which is created when first used. The desktop menu starts the program this way.</source>
        <translation>ページをユーザー専用のフォルダー「%1」に記憶します（初めて使うときに作成します）。デスクトップのメニューからは、このオプションを付けて起動します。</translation>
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
        <translation>ページフォルダーは 1 つだけ指定してください（%1 個指定されています）。</translation>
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
詳しくは「%1 --help」を実行してください。
</translation>
    </message>
    <message>
        <source>%1: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); start it from a desktop session.
</source>
        <translation>%1: ウィンドウを表示するディスプレイがありません（DISPLAY も WAYLAND_DISPLAY も設定されていません）。デスクトップセッションの中から起動してください。
</translation>
    </message>
    <message>
        <source>The page folder %1 cannot be created or opened. Check that you may write in the folder above it.</source>
        <translation>ページフォルダー「%1」を作成できないか、開けません。その上のフォルダーに書き込めるか確認してください。</translation>
    </message>
    <message>
        <source>Keep the pages in your own folder, %1, which is created when first used. The Start menu starts the program this way.</source>
        <translation>ページをユーザー専用のフォルダー「%1」に記憶します（初めて使うときに作成します）。スタート メニューからは、このオプションを付けて起動します。</translation>
    </message>
    <message>
        <source>there is no folder %1.
Create it first (or connect the drive it is on), or give a folder that exists.</source>
        <translation>フォルダー「%1」がありません。
先にフォルダーを作成する（またはそのフォルダーがあるドライブを接続する）か、存在するフォルダーを指定してください。</translation>
    </message>
    <message>
        <source>%1 is a file, not a folder.
Give the folder that holds the page files.</source>
        <translation>「%1」はフォルダーではなくファイルです。
ページファイルを置くフォルダーを指定してください。</translation>
    </message>
    <message>
        <source>the folder %1 cannot be opened: no permission.
Give a folder that you may open.</source>
        <translation>フォルダー「%1」を開く権限がありません。
アクセスできるフォルダーを指定してください。</translation>
    </message>
    <message>
        <source>Vantrelix cannot start: %1</source>
        <translation>Vantrelix を起動できません：%1</translation>
    </message>
    <message>
        <source>the folder %1 cannot be opened: %2.</source>
        <translation>フォルダー「%1」を開けません（%2）。</translation>
    </message>
    <message>
        <source>Keep the window above other windows. Natively on Wayland the desktop does not allow it; the program says so.</source>
        <translation>ウィンドウを常にほかのウィンドウの手前に表示します。Wayland ネイティブではデスクトップが許可しないため、その旨を表示します。</translation>
    </message>
    <message>
        <source>Bring up the window already running for the page folder, if there is one, and end; start as usual otherwise.</source>
        <translation>そのページフォルダーのウィンドウがすでに開いていれば、それを手前に表示して終了します。開いていなければ、通常どおり起動します。</translation>
    </message>
    <message>
        <source>After Copy, paste the text into the window that was active before this one.</source>
        <translation>「Copy」の後、このウィンドウの前にアクティブだったウィンドウにテキストを貼り付けます。</translation>
    </message>
    <message>
        <source>--hotkey takes keys with Ctrl, Alt or Meta, such as %1, or none; not &apos;%2&apos;.</source>
        <translation>--hotkey には、%1 のように Ctrl、Alt または Meta を含むキーか、none を指定してください（「%2」は指定できません）。</translation>
    </message>
    <message>
        <source>Bring the window up from any program with KEYS, and send it back with them again (%1 unless given; none turns it off). On Wayland the desktop is asked for them where it offers global shortcuts (Plasma, GNOME 48); elsewhere, let the desktop&apos;s keyboard settings run &apos;%2 --show&apos; instead.</source>
        <translation>どのプログラムからでも KEYS でウィンドウを手前に表示し、もう一度押すと元に戻します（指定しないときは %1、none で無効）。Wayland では、グローバルショートカットを提供するデスクトップ（Plasma、GNOME 48）にこのキーの割り当てを求めます。それ以外のデスクトップでは、代わりにデスクトップのキーボード設定で「%2 --show」を実行するショートカットを登録してください。</translation>
    </message>
</context>
<context>
    <name>Cp932Codec</name>
    <message>
        <source>the code page 932 converter is not available (%1)</source>
        <translation>シフトJIS の変換機能を使用できません（%1）</translation>
    </message>
</context>
<context>
    <name>DisplayFailureReport</name>
    <message>
        <source>%1: the display cannot be opened (%2). Check that the desktop session it names is running, or start the program from within that session.
</source>
        <translation>%1: ディスプレイを開けません（%2）。そのディスプレイのデスクトップセッションが実行中か確認するか、セッションの中から起動してください。
</translation>
    </message>
    <message>
        <source>%1: Qt&apos;s Wayland platform plugin &quot;%2&quot; is not installed (%3). Install the package qt6-wayland, or start the program without naming that platform, to use X11 (XWayland).
</source>
        <translation>%1: Qt の Wayland プラットフォームプラグイン「%2」がインストールされていません（%3）。パッケージ「qt6-wayland」をインストールするか、プラットフォームを指定せずに起動して X11（XWayland）を使ってください。
</translation>
    </message>
    <message>
        <source>%1: Qt&apos;s platform plugin &quot;%2&quot; is not installed (%3). Check the name in QT_QPA_PLATFORM or -platform, or install the package that gives it.
</source>
        <translation>%1: Qt のプラットフォームプラグイン「%2」がインストールされていません（%3）。QT_QPA_PLATFORM または -platform で指定した名前を確認するか、そのプラグインを含むパッケージをインストールしてください。
</translation>
    </message>
</context>
<context>
    <name>DisplayPlatform</name>
    <message>
        <source>%1: --on-top has no effect here: on Wayland the desktop does not let a program keep its window above the others. Use the desktop&apos;s own &quot;Always on Top&quot; where it has one, or start the program on X11 (XWayland) with QT_QPA_PLATFORM=xcb.
</source>
        <translation>%1: ここでは --on-top は効きません。Wayland では、プログラムが自分のウィンドウをほかのウィンドウの手前に保つことをデスクトップが許可しません。デスクトップに「常に手前に表示」があればそれを使うか、QT_QPA_PLATFORM=xcb を設定して X11（XWayland）上で起動してください。
</translation>
    </message>
</context>
<context>
    <name>DraftStore</name>
    <message>
        <source>row %1 holds %2 characters, and a line box holds at most %3</source>
        <translation>%1 行目が %L2 文字あります。1 行のボックスに入力できるのは %L3 文字までです</translation>
    </message>
    <message>
        <source>line %1 of the memo holds %2 characters, and a memo line holds at most %3</source>
        <translation>メモの %1 行目が %L2 文字あります。メモの 1 行に入力できるのは %L3 文字までです</translation>
    </message>
    <message>
        <source>the folder %1 cannot be written in</source>
        <translation>フォルダー「%1」に書き込めません</translation>
    </message>
    <message>
        <source>%1 is a file, where a folder is needed</source>
        <translation>「%1」はファイルですが、ここにはフォルダーが必要です</translation>
    </message>
    <message>
        <source>the folder %1 cannot be made</source>
        <translation>フォルダー「%1」を作れません</translation>
    </message>
    <message>
        <source>%1 is a symbolic link, which is not followed</source>
        <translation>「%1」はシンボリックリンクです。リンク先には書き込みません</translation>
    </message>
    <message>
        <source>the file is damaged</source>
        <translation>ファイルが壊れています</translation>
    </message>
    <message>
        <source>%1 is held by another window</source>
        <translation>「%1」は別のウィンドウが使用しています</translation>
    </message>
    <message>
        <source>the file is %1 MB, and a recovery file holds at most %2 MB</source>
        <translation>ファイルの大きさが %L1 MB あります。控えのファイルの上限は %L2 MB です</translation>
    </message>
    <message>
        <source>The unstored changes kept for the folder %1 in the file %2 cannot be shown: %3. The pages are as they were.</source>
        <translation>フォルダー「%1」の記憶していない変更をファイル「%2」に控えておきましたが、表示できません：%3。ページのファイルには書き込んでいません。</translation>
    </message>
    <message>
        <source>The unstored changes kept for the folder %1 in the file %2 cannot be shown: %3. The file was set aside as %4; the pages are as they were.</source>
        <translation>フォルダー「%1」の記憶していない変更をファイル「%2」に控えておきましたが、表示できません：%3。このファイルは「%4」として別に残しました。ページのファイルには書き込んでいません。</translation>
    </message>
</context>
<context>
    <name>MenuChoice</name>
    <message>
        <source>Always on &amp;top</source>
        <translation>常に手前に表示(&amp;T)</translation>
    </message>
    <message>
        <source>&amp;Global shortcut</source>
        <translation>グローバル ショートカット(&amp;G)</translation>
    </message>
    <message>
        <source>&amp;Paste after Copy</source>
        <translation>「Copy」の後に貼り付け(&amp;P)</translation>
    </message>
</context>
<context>
    <name>PageError</name>
    <message>
        <source>Page %1 (%2) in the folder %3 cannot be created: %4</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）を作成できません：%4。</translation>
    </message>
    <message>
        <source>Page %1 (%2) in the folder %3 cannot be read: %4</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）を読み込めません：%4。</translation>
    </message>
    <message>
        <source>Page %1 (%2) in the folder %3 cannot be stored: %4</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）を記憶できません：%4。</translation>
    </message>
    <message>
        <source>Page %1 (%2) in the folder %3: %4</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）：%4。</translation>
    </message>
</context>
<context>
    <name>PageFormat</name>
    <message>
        <source>row %1 is a one-line box but holds a line break</source>
        <translation>%1 行目は 1 行のボックスですが、改行が含まれています</translation>
    </message>
    <message>
        <source>row %1 holds %2, which code page 932 cannot hold</source>
        <translation>%1 行目の%2はシフトJIS にない文字のため、記憶できません</translation>
    </message>
    <message>
        <source>row %1 holds %2, which code page 932 cannot hold; %3 can be stored in its place</source>
        <translation>%1 行目の%2はシフトJIS にない文字のため、記憶できません。%3に置き換えると記憶できます</translation>
    </message>
    <message>
        <source>line %1 holds bytes that are not code page 932 (%2)</source>
        <translation>ファイルの %L1 行目に、シフトJIS として読めないバイト列があります（%2）</translation>
    </message>
    <message>
        <source>line %1 holds bytes that are not UTF-8 (%2)</source>
        <translation>ファイルの %L1 行目に、UTF-8 として読めないバイト列があります（%2）</translation>
    </message>
    <message>
        <source>the file starts with the UTF-8 byte-order mark, but %1</source>
        <translation>ファイルは UTF-8 のバイト順マーク（BOM）で始まっていますが、%1</translation>
    </message>
    <message>
        <source>the file is neither code page 932 nor UTF-8: %1; %2</source>
        <translation>ファイルはシフトJIS でも UTF-8 でもありません：%1。%2</translation>
    </message>
    <message>
        <source>the file has %1 line; a page needs at least %2</source>
        <translation>ファイルが %1 行しかありません。ページには少なくとも %2 行が必要です</translation>
    </message>
    <message>
        <source>the file has %1 lines; a page needs at least %2</source>
        <translation>ファイルが %1 行しかありません。ページには少なくとも %2 行が必要です</translation>
    </message>
    <message>
        <source>row %1 holds %2 characters (line %1 of the file), and a line box holds at most %3; shorten the line in a text editor, then choose the page again</source>
        <translation>%1 行目（ファイルの %1 行目）が %L2 文字あります。1 行のボックスに入力できるのは %L3 文字までです。テキストエディターでこの行を短くしてから、もう一度ページを選んでください</translation>
    </message>
    <message>
        <source>row %1 holds %2 characters, and a line box holds at most %3; shorten it, then store again</source>
        <translation>%1 行目が %L2 文字あります。1 行のボックスに入力できるのは %L3 文字までです。短くしてから、もう一度記憶してください</translation>
    </message>
    <message>
        <source>U+%1</source>
        <extracomment>A character with no glyph, by its code point.</extracomment>
        <translation>「U+%1」</translation>
    </message>
    <message>
        <source>&quot;%1&quot; (U+%2)</source>
        <extracomment>A character and its code point, as a message names it.</extracomment>
        <translation>「%1」（U+%2）</translation>
    </message>
    <message>
        <source>the memo holds %1 in its line %2, which code page 932 cannot hold</source>
        <translation>メモの %L2 行目の%1はシフトJIS にない文字のため、記憶できません</translation>
    </message>
    <message>
        <source>the memo holds %1 in its line %2, which code page 932 cannot hold; %3 can be stored in its place</source>
        <translation>メモの %L2 行目の%1はシフトJIS にない文字のため、記憶できません。%3に置き換えると記憶できます</translation>
    </message>
    <message>
        <source>the memo holds %1 characters in its line %2 (line %3 of the file), and a memo line holds at most %4; break the line in two or more in a text editor, then choose the page again</source>
        <translation>メモの %L2 行目（ファイルの %L3 行目）が %L1 文字あります。メモの 1 行に入力できるのは %L4 文字までです。テキストエディターでこの行をいくつかの行に分けてから、もう一度ページを選んでください</translation>
    </message>
    <message>
        <source>the memo holds %1 characters in its line %2, and a memo line holds at most %3; break the line in two or more, then store again</source>
        <translation>メモの %L2 行目が %L1 文字あります。メモの 1 行に入力できるのは %L3 文字までです。この行をいくつかの行に分けてから、もう一度記憶してください</translation>
    </message>
</context>
<context>
    <name>PageStore</name>
    <message>
        <source>%1 is a folder, not a file</source>
        <translation>「%1」はファイルではなくフォルダーです</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which is a folder, not a file</source>
        <translation>「%1」は「%2」へのシンボリックリンクで、リンク先はファイルではなくフォルダーです</translation>
    </message>
    <message>
        <source>%1 is a named pipe, not a file</source>
        <translation>「%1」はファイルではなく名前付きパイプです</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which is a named pipe, not a file</source>
        <translation>「%1」は「%2」へのシンボリックリンクで、リンク先はファイルではなく名前付きパイプです</translation>
    </message>
    <message>
        <source>%1 is a socket, not a file</source>
        <translation>「%1」はファイルではなくソケットです</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which is a socket, not a file</source>
        <translation>「%1」は「%2」へのシンボリックリンクで、リンク先はファイルではなくソケットです</translation>
    </message>
    <message>
        <source>%1 is a character device, not a file</source>
        <translation>「%1」はファイルではなくキャラクターデバイスです</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which is a character device, not a file</source>
        <translation>「%1」は「%2」へのシンボリックリンクで、リンク先はファイルではなくキャラクターデバイスです</translation>
    </message>
    <message>
        <source>%1 is a block device, not a file</source>
        <translation>「%1」はファイルではなくブロックデバイスです</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which is a block device, not a file</source>
        <translation>「%1」は「%2」へのシンボリックリンクで、リンク先はファイルではなくブロックデバイスです</translation>
    </message>
    <message>
        <source>%1 is a special file, not a regular file</source>
        <translation>「%1」は通常のファイルではなく特殊ファイルです</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which is a special file, not a regular file</source>
        <translation>「%1」は「%2」へのシンボリックリンクで、リンク先は通常のファイルではなく特殊ファイルです</translation>
    </message>
    <message>
        <source>the file does not exist</source>
        <translation>ファイルが存在しません</translation>
    </message>
    <message>
        <source>there is no space left on the disk; make room and try again</source>
        <translation>ディスクの空き容量が不足しています。空き容量を確保してから、もう一度お試しください</translation>
    </message>
    <message>
        <source>the disk or file system is read-only</source>
        <translation>ディスクまたはファイルシステムが読み取り専用です</translation>
    </message>
    <message>
        <source>permission denied; the file or its folder does not allow it</source>
        <translation>アクセスが拒否されました。ファイルとそのフォルダーのアクセス許可を確認してください</translation>
    </message>
    <message>
        <source>the file is in use or locked by another program; close it there and try again</source>
        <translation>ファイルがほかのプログラムで使用中か、ロックされています。そのプログラムでファイルを閉じてから、もう一度お試しください</translation>
    </message>
    <message>
        <source>the file is read-only; to allow changes, clear &quot;Read-only&quot; in the file&apos;s Properties (right-click it in Explorer) and try again</source>
        <translation>ファイルは読み取り専用です。変更できるようにするには、エクスプローラーでファイルを右クリックして［プロパティ］を開き、［読み取り専用］のチェックを外してから、もう一度お試しください</translation>
    </message>
    <message>
        <source>the file is kept online only and cannot be downloaded now (%1); start the sync program or connect to the internet, and try again</source>
        <translation>ファイルが「オンラインのみ利用可能」になっていて、現在はダウンロードできません（%1）。同期プログラムを起動するか、インターネットに接続してから、もう一度お試しください</translation>
    </message>
    <message>
        <source>the file is kept online only, in the synced folder %1, and cannot be downloaded now (%2); start the program that syncs that folder or connect to the internet, and try again</source>
        <translation>ファイルが同期フォルダー「%1」の中で「オンラインのみ利用可能」になっていて、現在はダウンロードできません（%2）。そのフォルダーを同期するプログラムを起動するか、インターネットに接続してから、もう一度お試しください</translation>
    </message>
    <message>
        <source>it is a symbolic link that leads in a loop (or through too many links)</source>
        <translation>シンボリックリンクがループしています（またはリンクの段数が多すぎます）</translation>
    </message>
    <message>
        <source>a part of its path is a file, not a folder</source>
        <translation>パスの途中に、フォルダーではなくファイルがあります</translation>
    </message>
    <message>
        <source>the file would be larger than the system allows</source>
        <translation>ファイルがシステムで扱える大きさを超えます</translation>
    </message>
    <message>
        <source>There is no page %1; pages go from 1 to %2.</source>
        <translation>ページ %1 はありません。ページは 1 から %2 までです。</translation>
    </message>
    <message>
        <source>the file or its folder does not exist</source>
        <translation>ファイルまたはそのフォルダーが存在しません</translation>
    </message>
    <message>
        <source>the system reports an error (%1)</source>
        <translation>システムエラーが発生しました（%1）</translation>
    </message>
    <message>
        <source>%1 is a symbolic link that leads in a loop (or through too many links); remove it or point it at a file</source>
        <translation>「%1」はループしているシンボリックリンクです（またはリンクの段数が多すぎます）。リンクを削除するか、ファイルを指すように直してください</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which does not exist</source>
        <translation>「%1」は「%2」へのシンボリックリンクですが、リンク先が存在しません</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, in a folder that does not exist</source>
        <translation>「%1」は「%2」へのシンボリックリンクですが、リンク先のフォルダーが存在しません</translation>
    </message>
    <message>
        <source>the file is %1 MB; a page holds at most %2 MB</source>
        <translation>ファイルの大きさが %L1 MB あります。1 ページの上限は %L2 MB です</translation>
    </message>
    <message>
        <source>the file holds more than %1 MB; a page holds at most %1 MB</source>
        <translation>ファイルの大きさが %L1 MB を超えています。1 ページの上限は %L1 MB です</translation>
    </message>
    <message>
        <source>there is not enough memory for it; close other programs and try again</source>
        <translation>メモリが不足しています。ほかのプログラムを閉じてから、もう一度お試しください</translation>
    </message>
    <message>
        <source>another program created the file since this window last read or stored it</source>
        <translation>このページを表示（または記憶）した後に、ほかのウィンドウかプログラムがファイルを作成しました</translation>
    </message>
    <message>
        <source>another program deleted the file since this window last read or stored it</source>
        <translation>このページを表示（または記憶）した後に、ほかのウィンドウかプログラムがファイルを削除しました</translation>
    </message>
    <message>
        <source>another program changed the file since this window last read or stored it</source>
        <translation>このページを表示（または記憶）した後に、ほかのウィンドウかプログラムがファイルを変更しました</translation>
    </message>
    <message>
        <source>the page would take %1 MB; a page holds at most %2 MB</source>
        <translation>ページの大きさが %L1 MB になります。1 ページの上限は %L2 MB です</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which does not exist; start-up creates no file through a link: point the link at a page file, or remove the link and start the program again for a blank page here</source>
        <translation>「%1」は「%2」へのシンボリックリンクですが、リンク先が存在しません。起動時には、リンク先にファイルを作成しません。リンク先をページファイルに変更するか、リンクを削除してからプログラムを起動し直してください（ここに空のページが作成されます）</translation>
    </message>
    <message>
        <source>%1 is a symbolic link to %2, which is an empty file; start-up fills no file through a link: point the link at a page file, or remove the link and start the program again for a blank page here</source>
        <translation>「%1」は「%2」へのシンボリックリンクですが、リンク先は空のファイルです。起動時には、リンク先のファイルに書き込みません。リンク先をページファイルに変更するか、リンクを削除してからプログラムを起動し直してください（ここに空のページが作成されます）</translation>
    </message>
    <message>
        <source>the file system can hold no more files, though there is space on the disk; delete files you no longer need on it and try again</source>
        <translation>ディスクに空きはありますが、ファイルシステムにこれ以上ファイルを作成できません。そのディスク上の不要なファイルを削除してから、もう一度お試しください</translation>
    </message>
    <message>
        <source>the file is read-only; to allow changes, give yourself write permission on it, for example with chmod u+w %1 in that folder</source>
        <translation>ファイルは読み取り専用です。変更できるようにするには、ファイルに書き込み権限を付けてください（例：そのフォルダーで「chmod u+w %1」を実行）</translation>
    </message>
    <message>
        <source>something is mounted on the file (it is a mount point), and a store cannot replace it there; unmount it, or keep the page in another folder</source>
        <translation>ファイルに別のものがマウントされている（マウントポイントである）ため、記憶してもその場所では置き換えられません。マウントを解除するか、ページを別のフォルダーに置いてください</translation>
    </message>
    <message>
        <source>the folder no longer exists (it was deleted or moved while the program ran); put it back, or make it again, and store again, or copy the text out with Copy</source>
        <translation>フォルダーがなくなっています（プログラムの実行中に削除または移動されました）。フォルダーを元に戻すか作り直してから、もう一度記憶してください。または「Copy」ボタンで内容をコピーして取り出してください</translation>
    </message>
    <message>
        <source>the folder no longer exists (it was deleted or moved while the program ran); put it back, or make it again, and choose the page again</source>
        <translation>フォルダーがなくなっています（プログラムの実行中に削除または移動されました）。フォルダーを元に戻すか作り直してから、もう一度ページを選んでください</translation>
    </message>
    <message>
        <source>the folder no longer exists (it was deleted or moved while the program ran); put it back, or make it again, and try again</source>
        <translation>フォルダーがなくなっています（プログラムの実行中に削除または移動されました）。フォルダーを元に戻すか作り直してから、もう一度お試しください</translation>
    </message>
    <message>
        <source>the file is marked immutable, which keeps everyone from changing it, even its owner and root; to allow changes, remove the mark, for example with sudo chattr -i %1 in that folder</source>
        <translation>ファイルに変更不可（immutable）の属性が付いているため、所有者や root を含めてだれも変更できません。変更できるようにするには、その属性を外してください（例：そのフォルダーで「sudo chattr -i %1」を実行）</translation>
    </message>
</context>
<context>
    <name>PageWindow</name>
    <message>
        <source>Row %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>Memo</source>
        <translation>メモ</translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <translation>ページ %1（全 %2 ページ）</translation>
    </message>
    <message>
        <source>Store page (記憶)</source>
        <translation>記憶（ページをファイルに書き込む）</translation>
    </message>
    <message>
        <source>Copy memo</source>
        <translation>メモをコピー</translation>
    </message>
    <message>
        <source>Copy row %1</source>
        <translation>%1 行目をコピー</translation>
    </message>
    <message>
        <source>Memo horizontal</source>
        <translation>メモの横方向</translation>
    </message>
    <message>
        <source>Memo vertical</source>
        <translation>メモの縦方向</translation>
    </message>
    <message>
        <source>Page %1 shown</source>
        <translation>ページ %1 を表示しました</translation>
    </message>
</context>
<context>
    <name>PaletteAccess</name>
    <message>
        <source>The shortcut %1 is already taken by another program, so it does not bring Vantrelix up. Start Vantrelix with --hotkey and other keys, or with --hotkey none.</source>
        <translation>ショートカット %1 はほかのプログラムが使用中のため、Vantrelix の呼び出しには使えません。--hotkey で別のキーを指定するか、--hotkey none を指定して Vantrelix を起動してください。</translation>
    </message>
    <message>
        <source>The shortcut %1 has a key that Vantrelix cannot watch for. Start Vantrelix with --hotkey and other keys.</source>
        <translation>ショートカット %1 には、Vantrelix が受け取れないキーが含まれています。--hotkey で別のキーを指定して Vantrelix を起動してください。</translation>
    </message>
    <message>
        <source>The desktop gave the shortcut that brings Vantrelix up other keys than %1: %2. Use those, or change them in the desktop&apos;s keyboard settings.</source>
        <translation>デスクトップは、Vantrelix を呼び出すショートカットに %1 ではなく別のキー %2 を割り当てました。そのキーを使うか、デスクトップのキーボード設定で変更してください。</translation>
    </message>
    <message>
        <source>The desktop did not give Vantrelix the shortcut %1. To bring Vantrelix up from any program, allow the shortcut in the desktop&apos;s settings, or add a shortcut in the desktop&apos;s keyboard settings that runs: vantrelix --show</source>
        <translation>デスクトップは Vantrelix にショートカット %1 を割り当てませんでした。どのプログラムからでも Vantrelix を呼び出すには、デスクトップの設定でこのショートカットを許可するか、デスクトップのキーボード設定で次のコマンドを実行するショートカットを追加してください：vantrelix --show</translation>
    </message>
    <message>
        <source>This Wayland desktop gives programs no shortcut of their own. To bring Vantrelix up from any program, add a shortcut in the desktop&apos;s keyboard settings that runs: vantrelix --show</source>
        <translation>この Wayland デスクトップでは、プログラムが独自のショートカットを持てません。どのプログラムからでも Vantrelix を呼び出すには、デスクトップのキーボード設定で次のコマンドを実行するショートカットを追加してください：vantrelix --show</translation>
    </message>
</context>
<context>
    <name>PasteAfterCopy</name>
    <message>
        <source>the memo</source>
        <translation>メモ</translation>
    </message>
    <message>
        <source>row %1</source>
        <translation>%1 行目</translation>
    </message>
    <message>
        <source>Copied %1. Wayland lets no program paste into another: press Ctrl+V in the window it is for.</source>
        <translation>%1をコピーしました。Wayland ではほかのプログラムに貼り付けられません。貼り付け先のウィンドウで Ctrl+V を押してください。</translation>
    </message>
    <message>
        <source>Copied %1. This desktop lets no program paste into another: press Ctrl+V in the window it is for.</source>
        <translation>%1をコピーしました。このデスクトップではほかのプログラムに貼り付けられません。貼り付け先のウィンドウで Ctrl+V を押してください。</translation>
    </message>
    <message>
        <source>Copied %1, not pasted: the window you were in before has closed. The text is on the clipboard.</source>
        <translation>%1をコピーしましたが、貼り付けていません：前のウィンドウが閉じられています。テキストはクリップボードにあります。</translation>
    </message>
    <message>
        <source>Copied %1, not pasted: 「%2」 has closed. The text is on the clipboard.</source>
        <translation>%1をコピーしましたが、貼り付けていません：「%2」が閉じられました。テキストはクリップボードにあります。</translation>
    </message>
    <message>
        <source>Copied %1, not pasted: 「%2」 did not take the focus. The text is on the clipboard.</source>
        <translation>%1をコピーしましたが、貼り付けていません：「%2」がアクティブになりませんでした。テキストはクリップボードにあります。</translation>
    </message>
    <message>
        <source>Pasted %1 into 「%2」</source>
        <translation>%1を「%2」に貼り付けました</translation>
    </message>
    <message>
        <source>Copied %1, not pasted: the paste keys could not be sent. The text is on the clipboard.</source>
        <translation>%1をコピーしましたが、貼り付けていません：貼り付けのキーを送れませんでした。テキストはクリップボードにあります。</translation>
    </message>
</context>
<context>
    <name>Platform::PortalShortcut</name>
    <message>
        <source>Bring Vantrelix up, or send it back</source>
        <translation>Vantrelix を手前に表示する、または元に戻す</translation>
    </message>
</context>
<context>
    <name>QCommandLineParser</name>
    <message>
        <source>Usage: %1</source>
        <translation>使い方：%1</translation>
    </message>
    <message>
        <source>[options]</source>
        <translation>[オプション]</translation>
    </message>
    <message>
        <source>Options:</source>
        <translation>オプション：</translation>
    </message>
    <message>
        <source>Arguments:</source>
        <translation>引数：</translation>
    </message>
    <message>
        <source>Unknown option &apos;%1&apos;.</source>
        <translation>「%1」というオプションはありません。</translation>
    </message>
    <message>
        <source>Unknown options: %1.</source>
        <translation>次のオプションはありません：%1。</translation>
    </message>
    <message>
        <source>Unexpected value after &apos;%1&apos;.</source>
        <translation>「%1」には値を指定できません。</translation>
    </message>
</context>
<context>
    <name>WindowController</name>
    <message>
        <source>The boxes hold text that belongs to no page: no page was shown when it was typed, so it cannot be stored. Showing page %1 (%2) replaces it.

Discard the text? To keep it, cancel and copy it elsewhere with the Copy buttons.</source>
        <translation>ボックスの内容は、どのページにも属していません。ページが表示されていないときに入力されたため、記憶できません。ページ %1（「%2」）を表示すると、この内容は置き換えられます。

内容を破棄しますか？&#x3000;残す場合は、キャンセルして「Copy」ボタンでほかの場所にコピーしてください。</translation>
    </message>
    <message>
        <source>The boxes still show page %1.</source>
        <translation>ボックスには引き続きページ %1 が表示されています。</translation>
    </message>
    <message>
        <source>No page is shown; choose one with the buttons 1 to 5.</source>
        <translation>ページが表示されていません。1 から 5 のボタンでページを選んでください。</translation>
    </message>
    <message>
        <source>No page is selected, so nothing was stored. Choose a page with the buttons 1 to 5 first.</source>
        <translation>ページが選択されていないため、何も記憶しませんでした。先に 1 から 5 のボタンでページを選んでください。</translation>
    </message>
    <message>
        <source>Page %1 (%2) in the folder %3 was saved as UTF-8; storing writes it in code page 932, the format of the pages.

Store it in code page 932? First check that the boxes show the text as it should read. If they show other characters, cancel: nothing is written.</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）は UTF-8 で保存されています。記憶すると、ページの形式であるシフトJIS で書き込みます。

シフトJIS で記憶しますか？&#x3000;その前に、ボックスの文字が正しく表示されているか確かめてください。違う文字が表示されているときは、キャンセルしてください（ファイルには何も書き込みません）。</translation>
    </message>
    <message>
        <source>Page %1 (%2) in the folder %3 was not stored: %4.

Overwrite the file with the boxes? What it holds now is then lost. Cancel writes nothing and keeps the boxes as they are; choosing page %1 again shows the file as it is now.</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）を記憶できませんでした：%4。

ボックスの内容でファイルを上書きしますか？&#x3000;上書きすると、ファイルの現在の内容は失われます。キャンセルすると、ファイルには何も書き込まず、ボックスもそのままです。ページ %1 をもう一度選ぶと、ファイルの現在の内容が表示されます。</translation>
    </message>
    <message>
        <source>The file was not changed.</source>
        <translation>ファイルには書き込んでいません。</translation>
    </message>
    <message>
        <source>The boxes hold text that belongs to no page: no page was shown when it was typed, so it cannot be stored. Closing the window throws it away.

Discard the text? To keep it, cancel and copy it elsewhere with the Copy buttons.</source>
        <translation>ボックスの内容は、どのページにも属していません。ページが表示されていないときに入力されたため、記憶できません。ウィンドウを閉じると、この内容は失われます。

内容を破棄しますか？&#x3000;残す場合は、キャンセルして「Copy」ボタンでほかの場所にコピーしてください。</translation>
    </message>
    <message>
        <source>The boxes hold changes that are not stored in page %1 (%2) in the folder %3. Store them before closing?</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）に、まだ記憶していない変更があります。閉じる前に記憶しますか？</translation>
    </message>
    <message>
        <source>Windows is ending the session, and the boxes hold changes that are not stored in page %1 (%2) in the folder %3. Store them before the session ends?</source>
        <translation>Windows がセッションを終了しようとしています。ページ %1（フォルダー「%3」の「%2」）に記憶していない変更があります。セッションが終了する前に記憶しますか？</translation>
    </message>
    <message>
        <source>The desktop session is ending, and the boxes hold changes that are not stored in page %1 (%2) in the folder %3. Store them before the session ends?</source>
        <translation>デスクトップのセッションが終了しようとしています。ページ %1（フォルダー「%3」の「%2」）に記憶していない変更があります。セッションが終了する前に記憶しますか？</translation>
    </message>
    <message>
        <source>Start-up could not create this file, for the reason given when the program started. Once that is mended, start the program again: start-up then creates the file.</source>
        <translation>起動時にこのファイルを作成できませんでした（理由は起動時に表示したとおりです）。原因を取り除いてからプログラムを起動し直すと、ファイルが作成されます。</translation>
    </message>
    <message>
        <source>The boxes hold changes that are not stored in page %1 (%2), and they cannot be stored: the folder %3 no longer exists (it was deleted or moved while the program ran). Closing the window throws them away.

Discard the changes? To keep them, cancel and copy what you need elsewhere with the Copy buttons.</source>
        <translation>ページ %1（「%2」）に、まだ記憶していない変更がありますが、記憶できません：フォルダー「%3」がなくなっています（プログラムの実行中に削除または移動されました）。ウィンドウを閉じると、この変更は失われます。

変更を破棄しますか？&#x3000;残す場合は、キャンセルして「Copy」ボタンで必要な内容をほかの場所にコピーしてください。</translation>
    </message>
    <message>
        <source>Stored page %1</source>
        <translation>ページ %1 を記憶しました</translation>
    </message>
    <message>
        <source>Copied the memo</source>
        <translation>メモをコピーしました</translation>
    </message>
    <message>
        <source>Copied row %1</source>
        <translation>%1 行目をコピーしました</translation>
    </message>
    <message>
        <source>A memo line holds at most %1 characters</source>
        <translation>メモの 1 行に入力できるのは %L1 文字までです</translation>
    </message>
    <message>
        <source>Nothing was pasted into the memo: one of its lines would hold %1 characters, and a memo line holds at most %2. The memo is as it was.

Break the text into shorter lines, in a text editor for example, and paste it again.</source>
        <translation>メモに貼り付けられませんでした。貼り付けるとメモの行が %L1 文字になり、上限の %L2 文字を超えます（メモは変わっていません）。

テキストエディターなどで短い行に分けてから、もう一度貼り付けてください。</translation>
    </message>
    <message>
        <source>Nothing was dropped into the memo: one of its lines would hold %1 characters, and a memo line holds at most %2. The memo is as it was.

Break the text into shorter lines, in a text editor for example, and drop it again.</source>
        <translation>メモにドロップできませんでした。ドロップするとメモの行が %L1 文字になり、上限の %L2 文字を超えます（メモは変わっていません）。

テキストエディターなどで短い行に分けてから、もう一度ドロップしてください。</translation>
    </message>
    <message>
        <source>Nothing was pasted into row %1: the row would hold %2 characters, and a line box holds at most %3. The box is as it was.

Paste a shorter text; a longer one fits in the memo, in lines of at most %3 characters.</source>
        <translation>%1 行目に貼り付けられませんでした。貼り付けると %L2 文字になり、上限の %L3 文字を超えます（内容は変わっていません）。

もっと短い文章を貼り付けてください。長い文章は、1 行 %L3 文字以内に分ければメモに貼り付けられます。</translation>
    </message>
    <message>
        <source>Nothing was dropped into row %1: the row would hold %2 characters, and a line box holds at most %3. The box is as it was.

Drop a shorter text; a longer one fits in the memo, in lines of at most %3 characters.</source>
        <translation>%1 行目にドロップできませんでした。ドロップすると %L2 文字になり、上限の %L3 文字を超えます（内容は変わっていません）。

もっと短い文章をドロップしてください。長い文章は、1 行 %L3 文字以内に分ければメモにドロップできます。</translation>
    </message>
    <message>
        <source>The memo was not put on the clipboard: another program may be holding the clipboard. Click Copy again.</source>
        <translation>メモをクリップボードにコピーできませんでした。ほかのプログラムがクリップボードを使用している可能性があります。もう一度「Copy」をクリックしてください。</translation>
    </message>
    <message>
        <source>The text of row %1 was not put on the clipboard: another program may be holding the clipboard. Click Copy again.</source>
        <translation>%1 行目をクリップボードにコピーできませんでした。ほかのプログラムがクリップボードを使用している可能性があります。もう一度「Copy」をクリックしてください。</translation>
    </message>
    <message>
        <source>Page %1 has changes that are not stored</source>
        <translation>ページ %1 に記憶していない変更があります</translation>
    </message>
    <message>
        <source>The boxes hold text that belongs to no page</source>
        <translation>ボックスに、どのページにも属していない内容があります</translation>
    </message>
    <message>
        <source>Unstored changes cannot be kept for the next start: %1. The program works on without that; store your changes with 記憶 before you end it.</source>
        <translation>記憶していない変更を次の起動のために控えておくことができません：%1。控えなしで動作を続けます。終了する前に「記憶」で変更を記憶してください。</translation>
    </message>
    <message>
        <source>The boxes hold changes that are not stored in page %1 (%2) in the folder %3. Store them before showing the page again?

Don&apos;t Store shows the page as its file holds it.</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）に、まだ記憶していない変更があります。ページを表示し直す前に記憶しますか？

「記憶しない」を選ぶと、ファイルに記憶されているとおりにページを表示します。</translation>
    </message>
    <message>
        <source>The boxes hold changes that are not stored in page %1 (%2) in the folder %3. Store them before showing page %4 (%5)?</source>
        <translation>ページ %1（フォルダー「%3」の「%2」）に、まだ記憶していない変更があります。ページ %4（%5）を表示する前に記憶しますか？</translation>
    </message>
    <message>
        <source>The unstored changes of page %1 cannot be kept for the next start: %2. The program works on; store your changes with 記憶 before you end it.</source>
        <translation>ページ %1 の記憶していない変更を次の起動のために控えておくことができません：%2。動作は続けます。終了する前に「記憶」で変更を記憶してください。</translation>
    </message>
    <message>
        <source>Page %1 (%2) in the folder %3 had changes that were not stored when the program ended; they were kept at %4. Show them?

Show puts them in the boxes as changes not yet stored; the page file stays as it is until you store. Discard throws them away.</source>
        <translation>プログラムが終了したとき、ページ %1（フォルダー「%3」の「%2」）に記憶していない変更が残っていました（%4 に控えたもの）。表示しますか？

「表示」を選ぶと、変更をボックスに戻します（記憶するまでファイルは変わりません）。「破棄」を選ぶと、この変更を破棄します。</translation>
    </message>
    <message>
        <source>The page file has changed since they were kept (another window or program wrote it): 記憶 then asks before it overwrites the file.</source>
        <translation>控えたあとで、ページのファイルが書き換わっています（別のウィンドウかプログラムが書き込みました）。「記憶」を押すと、ファイルを上書きする前に確認します。</translation>
    </message>
    <message>
        <source>A line box holds at most %1 characters</source>
        <translation>1 行に入力できるのは %L1 文字までです</translation>
    </message>
</context>
<context>
    <name>WindowServices</name>
    <message>
        <source>&amp;Store</source>
        <translation>記憶(&amp;S)</translation>
    </message>
    <message>
        <source>Do&amp;n&apos;t Store</source>
        <translation>記憶しない(&amp;N)</translation>
    </message>
    <message>
        <source>&amp;Overwrite</source>
        <translation>上書き(&amp;O)</translation>
    </message>
    <message>
        <source>&amp;Discard</source>
        <translation>破棄(&amp;D)</translation>
    </message>
    <message>
        <source>&amp;Show</source>
        <translation>表示(&amp;S)</translation>
    </message>
</context>
</TS>
