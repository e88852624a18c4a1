# Writes a text file into a C++ header as one string constant, so that a program carries a source
# (a shader it compiles at run time) that lives in the tree as a file of its own.
#   cmake -DINPUT=file -DOUTPUT=header -DSYMBOL=NAME -P embed_text.cmake
file(READ ${INPUT} text)
string(FIND "${text}" ")embedded\"" clash)
if(NOT clash EQUAL -1)
  message(FATAL_ERROR "${INPUT} holds the raw string's delimiter")
endif()
get_filename_component(source_name ${INPUT} NAME)
file(WRITE ${OUTPUT}.tmp "// Generated from ${source_name} by cmake/embed_text.cmake.\n#pragma once\n\ninline constexpr char ${SYMBOL}[] = R\"embedded(${text})embedded\";\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
