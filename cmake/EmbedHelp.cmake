# Writes the host's help texts into one C++ source, so the binary carries
# them and `velmora help`, `velmora COMMAND --help` and the manual page are
# made from the same files:
#   cmake -DOUTPUT=file.cpp -DSOURCES="a.txt|b.md" -P EmbedHelp.cmake
# Each text becomes {"file name", R"…(text)…"}; a text holding the raw
# string's closing delimiter would end it early, so it stops the build.
set(delimiter "vlnhelp")
set(content "// Made by cmake/EmbedHelp.cmake from the help texts; edit those instead.\n")
string(APPEND content "#include \"apps/velmora/HelpPages.hpp\"\n\nnamespace velmora {\n\n")
string(APPEND content "const std::vector<HelpSource>& helpSources() {\n    static const std::vector<HelpSource> sources = {\n")
string(REPLACE "|" ";" sources "${SOURCES}")
foreach(source IN LISTS sources)
  file(READ ${source} text)
  if(text MATCHES "\\)${delimiter}\"")
    message(FATAL_ERROR "${source} holds the sequence )${delimiter}\" that ends an embedded text")
  endif()
  get_filename_component(name ${source} NAME_WE)
  string(APPEND content "        {\"${name}\", R\"${delimiter}(${text})${delimiter}\"},\n")
endforeach()
string(APPEND content "    };\n    return sources;\n}\n\n}  // namespace velmora\n")
file(WRITE ${OUTPUT} "${content}")
