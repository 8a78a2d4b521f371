# cmake -DFROM=file -DTO=file -P crlf_text.cmake: copies a text file with
# CRLF line ends (a file that has some already keeps them single).
file(READ ${FROM} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TO} "${text}")
