# The modes checks run as the program (see CMakeLists.txt for morvath_self_check_test).
