; The installer's and the uninstaller's own messages in Simplified Chinese; the pages' texts are
; the Modern UI's own SimpChinese ones.

LangString NeedsAdmin ${LANG_SIMPCHINESE} \
    "$(^Name) 为这台计算机的所有用户安装，需要管理员权限。$\r$\n请右键单击安装程序，选择“以管理员身份运行”。"
LangString UnNeedsAdmin ${LANG_SIMPCHINESE} \
    "卸载 $(^Name) 需要管理员权限。$\r$\n请在“设置”的“应用”中卸载，或以管理员身份运行卸载程序。"
LangString ProgramRunning ${LANG_SIMPCHINESE} \
    "$(^Name) 正在运行。$\r$\n请先关闭它，然后重试。"
