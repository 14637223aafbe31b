# Renders one program's text source (man/<program>.txt) as its --help text (a C++ header), its manual page
# and its bash completion, so that the three never say different things.
#
#   cmake -DSOURCE=man/velmora-cli.txt -DVERSION=1.0.0 -DHELP=out.h -DMAN=out.1 -DCOMPLETION=out.bash
#         -P man/render.cmake
#
# The source is the --help text as printed, in the layout every --help has, read line by line:
#   - the first line "program - summary" (the manual's NAME; not printed by --help);
#   - "usage: ..." and the lines under it starting with the program's name (SYNOPSIS);
#   - a heading: a line of letters and blanks ending in ":" ("Options:", "Exit status:");
#   - an entry: two blanks, a term (an option, a value, a column), two or more blanks, its description;
#     lines indented further continue the description (a long term has its description on the next lines);
#   - an example: a line indented by four blanks or more that does not continue an entry;
#   - any other line is running text; a blank line ends a paragraph;
#   - "@include FILE" takes in a file beside the source (options and columns shared by the programs);
#   - "@man" ends the --help text: what follows is in the manual page only (examples, files, see also).
# Options are the entries whose term starts with "-": their names, and the value a term spells out after them
# ("a|b|c" lists the values; a name with an extension, OUT.svg, is a file), make the completion.

cmake_policy(VERSION 3.25)

foreach(var SOURCE VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "render.cmake: ${var} is not set")
  endif()
endforeach()

# The source's lines, with the characters CMake's lists take for themselves stood in for.
function(read_lines file out)
  file(READ ${file} text)
  string(REPLACE "@" "@AT@" text "${text}")
  string(REPLACE ";" "@SC@" text "${text}")
  string(REPLACE "[" "@LB@" text "${text}")
  string(REPLACE "]" "@RB@" text "${text}")
  string(REPLACE "\\" "@BS@" text "${text}")
  string(REGEX REPLACE "\n$" "" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(${out} "${lines}" PARENT_SCOPE)
endfunction()

function(restore text out)
  string(REPLACE "@SC@" ";" text "${text}")
  string(REPLACE "@LB@" "[" text "${text}")
  string(REPLACE "@RB@" "]" text "${text}")
  string(REPLACE "@BS@" "\\" text "${text}")
  string(REPLACE "@AT@" "@" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(dir ${SOURCE} DIRECTORY)
read_lines(${SOURCE} raw)
set(lines "")
set(help_end -1)
foreach(line IN LISTS raw)
  if(line MATCHES "^@AT@include (.+)$")
    read_lines(${dir}/${CMAKE_MATCH_1} included)
    list(APPEND lines ${included})
  elseif(line STREQUAL "@AT@man")
    list(LENGTH lines help_end)
  else()
    # An empty line must survive list(APPEND).
    if(line STREQUAL "")
      set(line "@EMPTY@")
    endif()
    list(APPEND lines "${line}")
  endif()
endforeach()
list(LENGTH lines count)
if(help_end LESS 0)
  set(help_end ${count})
endif()

list(GET lines 0 name_line)
if(NOT name_line MATCHES "^([a-z-]+) - (.+)$")
  message(FATAL_ERROR "${SOURCE}: the first line must be 'program - summary'")
endif()
set(program ${CMAKE_MATCH_1})
set(summary ${CMAKE_MATCH_2})

# --help: the lines after the first, up to @man, without blank lines at either end.
if(DEFINED HELP)
  set(text "")
  math(EXPR last "${help_end} - 1")
  foreach(i RANGE 1 ${last})
    list(GET lines ${i} line)
    if(line STREQUAL "@EMPTY@")
      set(line "")
    endif()
    string(APPEND text "${line}\n")
  endforeach()
  string(REGEX REPLACE "^\n+" "" text "${text}")
  string(REGEX REPLACE "\n+$" "\n" text "${text}")
  restore("${text}" text)
  if(text MATCHES "\\)velmora_help\"")
    message(FATAL_ERROR "${SOURCE}: the text holds the header's string delimiter")
  endif()
  string(MAKE_C_IDENTIFIER "${program}" id)
  file(WRITE ${HELP}.tmp
    "// Generated from man/${program}.txt by man/render.cmake: edit that file, not this one.\n"
    "#pragma once\n\n"
    "namespace velmora::help {\n"
    "inline constexpr const char ${id}[] = R\"velmora_help(${text})velmora_help\";\n"
    "}  // namespace velmora::help\n")
  file(COPY_FILE ${HELP}.tmp ${HELP} ONLY_IF_DIFFERENT)
  file(REMOVE ${HELP}.tmp)
endif()

# Roff for running text: backslashes, minus signs and a leading dot or quote escaped.
function(roff text out)
  string(REPLACE "@BS@" "\\e" text "${text}")
  string(REPLACE "-" "\\-" text "${text}")
  string(REGEX REPLACE "^([.'])" "\\\\&\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# A term or a synopsis: option names (and the program's name) bold, place-holders (FILE, N, OUT.svg) italic.
# Capitals stand for a place-holder only after an option or in the synopsis: T and K2O are column names.
function(roff_term term placeholders out)
  string(REPLACE " " ";" words "${term}")
  set(result "")
  foreach(word IN LISTS words)
    set(head "")
    set(tail "")
    if(word MATCHES "^([(]|@LB@)+(.*)$")
      set(head "${CMAKE_MATCH_1}")
      set(word "${CMAKE_MATCH_2}")
    endif()
    if(word MATCHES "^(.*[^),@])(([)]|,|@RB@)+)$")
      set(word "${CMAKE_MATCH_1}")
      set(tail "${CMAKE_MATCH_2}")
    endif()
    roff("${word}" w)
    if(word MATCHES "^-" OR word STREQUAL program)
      set(w "\\fB${w}\\fR")
    elseif(word MATCHES "^[A-Z]+[.][a-z]+(\\|[A-Z]+[.][a-z]+)*$" OR (placeholders AND word MATCHES "^[A-Z]+$"))
      set(w "\\fI${w}\\fR")
    endif()
    string(APPEND result " ${head}${w}${tail}")
  endforeach()
  string(SUBSTRING "${result}" 1 -1 result)
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Walks the lines and calls back per kind; shared by the manual and the completion.
set(options "")
if(DEFINED MAN)
  string(TOUPPER "${program}" upper)
  roff("${upper}" upper)
  roff("${program}" prog)
  roff("${summary}" summ)
  set(man ".\\\" Generated from man/${program}.txt by man/render.cmake: edit that file, not this one.\n")
  string(APPEND man ".TH ${upper} 1 \"\" \"velmora ${VERSION}\" \"User Commands\"\n.\\\" Ragged right: an option with a long list of values stands alone on its line.\n.ad l\n.SH NAME\n${prog} \\- ${summ}\n")
endif()
set(state none)  # none, text, entry, example, synopsis
set(section "")
set(descriptions 0)
math(EXPR last "${count} - 1")
foreach(i RANGE 1 ${last})
  list(GET lines ${i} line)
  if(line STREQUAL "@EMPTY@")
    if(state STREQUAL "example")
      string(APPEND man ".fi\n.RE\n")
    endif()
    set(state none)
    continue()
  endif()
  set(synopsis "")
  if(line MATCHES "^usage: (.*)$")
    set(synopsis "${CMAKE_MATCH_1}")
  elseif(state STREQUAL "synopsis" AND line MATCHES "^ +(${program} .*)$")
    set(synopsis "${CMAKE_MATCH_1}")
  endif()
  if(NOT synopsis STREQUAL "")
    roff_term("${synopsis}" TRUE syn)
    if(NOT state STREQUAL "synopsis")
      string(APPEND man ".SH SYNOPSIS\n")
    else()
      string(APPEND man ".br\n")
    endif()
    string(APPEND man "${syn}\n")
    set(state synopsis)
  elseif(line MATCHES "^([A-Z][A-Za-z ]*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" section)
    string(APPEND man ".SH ${section}\n")
    set(state heading)
  elseif(line MATCHES "^    +(.*)$" AND state STREQUAL "entry")
    roff("${CMAKE_MATCH_1}" d)
    string(APPEND man "${d}\n")
  elseif(line MATCHES "^    +(.*)$")
    if(NOT state STREQUAL "example")
      if(section STREQUAL "")
        string(APPEND man ".SH DESCRIPTION\n")
        set(section DESCRIPTION)
      endif()
      string(APPEND man ".RS\n.nf\n")
    endif()
    roff("${CMAKE_MATCH_1}" d)
    string(APPEND man "${d}\n")
    set(state example)
  elseif(line MATCHES "^  ([^ ].*)$")
    set(rest "${CMAKE_MATCH_1}")
    if(rest MATCHES "^([^ ]+( [^ ]+)*)  +(.*)$")
      set(term "${CMAKE_MATCH_1}")
      set(desc "${CMAKE_MATCH_3}")
    else()
      set(term "${rest}")
      set(desc "")
    endif()
    if(term MATCHES "^-")
      roff_term("${term}" TRUE t)
    else()
      roff_term("${term}" FALSE t)
    endif()
    string(APPEND man ".TP\n${t}\n")
    if(NOT desc STREQUAL "")
      roff("${desc}" d)
      string(APPEND man "${d}\n")
    endif()
    if(term MATCHES "^-")
      list(APPEND options "${term}")
    endif()
    set(state entry)
  else()
    if(section STREQUAL "")
      string(APPEND man ".SH DESCRIPTION\n")
      set(section DESCRIPTION)
    elseif(state STREQUAL "none")
      string(APPEND man ".PP\n")
    elseif(state STREQUAL "entry")
      # Running text after a list goes back to the left margin.
      string(APPEND man ".PP\n")
    endif()
    string(STRIP "${line}" stripped)
    roff("${stripped}" d)
    string(APPEND man "${d}\n")
    set(state text)
  endif()
endforeach()
if(state STREQUAL "example")
  string(APPEND man ".fi\n.RE\n")
endif()

if(DEFINED MAN)
  restore("${man}" man)
  file(WRITE ${MAN}.tmp "${man}")
  file(COPY_FILE ${MAN}.tmp ${MAN} ONLY_IF_DIFFERENT)
  file(REMOVE ${MAN}.tmp)
endif()

# Bash completion: option names, the values an option lists, files where a file is asked for.
if(DEFINED COMPLETION)
  set(names "")
  set(cases "")
  set(takes_value "")
  foreach(term IN LISTS options)
    string(REPLACE "," "" term "${term}")
    string(REPLACE " " ";" words "${term}")
    set(opts "")
    set(arg "")
    foreach(word IN LISTS words)
      if(word MATCHES "^-")
        list(APPEND opts ${word})
      else()
        set(arg "${word}")
      endif()
    endforeach()
    list(APPEND names ${opts})
    if(arg STREQUAL "")
      continue()
    endif()
    string(REPLACE ";" "|" pattern "${opts}")
    string(REPLACE "|" ";" alternatives "${arg}")
    set(words "")
    set(extensions "")
    foreach(a IN LISTS alternatives)
      if(a MATCHES "^[A-Z][A-Z0-9]*[.]([a-z]+)$")
        list(APPEND extensions ${CMAKE_MATCH_1})
      elseif(a MATCHES "^([a-z][a-z0-9-]*=)[A-Z]+$")
        list(APPEND words "${CMAKE_MATCH_1}")
      elseif(a MATCHES "^[a-z][a-z0-9-]*$")
        list(APPEND words "${a}")
      endif()
    endforeach()
    if(extensions)
      string(REPLACE ";" "|" ext "${extensions}")
      string(APPEND cases "        ${pattern})\n            _velmora_files '${ext}'\n            return\n            ;;\n")
    elseif(words)
      string(REPLACE ";" " " w "${words}")
      string(APPEND cases "        ${pattern})\n            COMPREPLY=($(compgen -W '${w}' -- \"$cur\"))\n"
                          "            [[ \${#COMPREPLY[@]} -eq 1 && \${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null\n"
                          "            return\n            ;;\n")
    else()
      list(APPEND takes_value ${opts})
    endif()
  endforeach()
  if(takes_value)
    string(REPLACE ";" "|" pattern "${takes_value}")
    string(APPEND cases "        ${pattern})\n            return\n            ;;\n")
  endif()
  # The input files: the extensions the usage lines name (INPUT.csv, RESULTS.txt).
  set(inputs "")
  foreach(i RANGE 1 ${last})
    list(GET lines ${i} line)
    if(line MATCHES "^usage: " OR line MATCHES "^ +${program} ")
      string(REGEX MATCHALL "[A-Z]+[.][a-z]+" files "${line}")
      foreach(f IN LISTS files)
        if(f MATCHES "^(INPUT|RESULTS)[.]([a-z]+)$")
          list(APPEND inputs ${CMAKE_MATCH_2})
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES inputs)
  string(REPLACE ";" "|" inputs "${inputs}")
  list(REMOVE_DUPLICATES names)
  string(REPLACE ";" " " names "${names}")
  string(MAKE_C_IDENTIFIER "${program}" fn)
  set(script "# bash completion for ${program}, generated from man/${program}.txt by man/render.cmake.

# Files with one of the extensions (a|b), and folders to go through.
_velmora_files()
{
    local IFS=$'\\n' ext
    COMPREPLY=($(compgen -d -- \"$cur\"))
    for ext in \${1//|/$'\\n'}; do
        COMPREPLY+=($(compgen -f -X \"!*.$ext\" -- \"$cur\"))
    done
}

_${fn}()
{
    local cur=\${COMP_WORDS[COMP_CWORD]} prev=
    ((COMP_CWORD > 0)) && prev=\${COMP_WORDS[COMP_CWORD - 1]}
    # --option=value: bash splits it at the equals sign.
    if [[ $cur == = ]]; then
        cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        prev=\${COMP_WORDS[COMP_CWORD - 2]}
    fi
    case $prev in
${cases}    esac
    if [[ $cur == -* ]]; then
        COMPREPLY=($(compgen -W '${names}' -- \"$cur\"))
        return
    fi
    _velmora_files '${inputs}'
}
complete -F _${fn} -o filenames -o bashdefault ${program}
")
  file(WRITE ${COMPLETION}.tmp "${script}")
  file(COPY_FILE ${COMPLETION}.tmp ${COMPLETION} ONLY_IF_DIFFERENT)
  file(REMOVE ${COMPLETION}.tmp)
endif()
