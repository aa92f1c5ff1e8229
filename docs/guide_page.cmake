# Renders the user guide (GitHub-flavoured Markdown, with tables) to one HTML page for the
# desktop's browser: cmake -DCMARK=... -DSOURCE=user-guide.md -DOUTPUT=user-guide.html -P guide_page.cmake
# The page carries its own style and refers to nothing but the pictures beside it.
execute_process(
  COMMAND ${CMARK} --to html --extension table --extension autolink --extension strikethrough ${SOURCE}
  OUTPUT_VARIABLE body
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmark-gfm could not render ${SOURCE}")
endif()
file(WRITE ${OUTPUT}.new
"<!DOCTYPE html>
<html lang=\"en\">
<head>
<meta charset=\"utf-8\">
<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">
<meta name=\"color-scheme\" content=\"light dark\">
<title>Fretwise User Guide</title>
<style>
body { font-family: sans-serif; line-height: 1.5; max-width: 50em; margin: 2em auto; padding: 0 1em; }
pre, code { font-family: monospace; }
pre { padding: 0.6em 0.8em; overflow-x: auto; background: rgba(127, 127, 127, 0.12); }
table { border-collapse: collapse; }
th, td { border: 1px solid rgba(127, 127, 127, 0.5); padding: 0.2em 0.5em; text-align: left; vertical-align: top; }
img { max-width: 100%; }
</style>
</head>
<body>
${body}</body>
</html>
")
file(RENAME ${OUTPUT}.new ${OUTPUT})
