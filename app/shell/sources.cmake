list(APPEND TRADVALE_SOURCES
    shell/AppRoutes.cpp
    shell/AppRoutes.h
    shell/MyApp.cpp
    shell/MyApp.h
    shell/Startup.cpp
    shell/Startup.h
)
list(APPEND TRADVALE_QML_FILES
    shell/Main.qml
)
