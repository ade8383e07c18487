# fish completion for quarrix-find: options and their values; FILESPEC and
# TEXT take fish's file names.

complete -c quarrix-find -s r -l recursive -d 'Search the subfolders too'
complete -c quarrix-find -s s -l subdirs -d 'The same as --recursive'
complete -c quarrix-find -l subfolders -d 'The same as --recursive'
complete -c quarrix-find -s i -l ignore-case -d 'Compare letters without regard to case (the default)'
complete -c quarrix-find -s q -l quiet -d 'Print nothing; the exit status tells the outcome'
complete -c quarrix-find -l silent -d 'The same as --quiet'
complete -c quarrix-find -l no-progress -d 'Show no progress line'
complete -c quarrix-find -l quiet-status -d 'The same as --no-progress'
complete -c quarrix-find -l no-messages -d 'Do not name folders and files that cannot be opened'
complete -c quarrix-find -l format -x -a 'window grep' -d 'The form of the output'
complete -c quarrix-find -s l -l files-with-matches -d 'Print only the path of each file that holds TEXT'
complete -c quarrix-find -s 0 -l null -d 'End each path with a NUL'
complete -c quarrix-find -l time-style -x -a 'locale iso' -d 'The dates of a listing'
# The colour's value only ever follows an '=' (--color=never): without -r,
# fish offers the values after the '=' alone.
complete -c quarrix-find -l color -f -a 'auto always never' -d 'Colour the output'
complete -c quarrix-find -l colour -f -a 'auto always never' -d 'Colour the output'
complete -c quarrix-find -l from -x -d 'List only files modified at WHEN (YYYY-MM-DD [HH:MM[:SS]]) or later'
complete -c quarrix-find -l to -x -d 'List only files modified at WHEN (YYYY-MM-DD [HH:MM[:SS]]) or earlier'
complete -c quarrix-find -s h -l help -d 'Show the help and exit'
complete -c quarrix-find -s V -l version -d 'Show the version and exit'
# How TEXT is compared, and which files and folders are searched.
complete -c quarrix-find -l case-sensitive -d 'Compare letters exactly'
complete -c quarrix-find -s E -l regexp -d 'TEXT is a regular expression'
complete -c quarrix-find -s w -l word-regexp -d 'Match whole words only'
complete -c quarrix-find -l size -x -d 'Only files of at least (+N), at most (-N) or exactly N bytes (k, M, G)'
complete -c quarrix-find -s H -l hidden -d 'Enter hidden folders too'
complete -c quarrix-find -s j -l threads -x -d 'Search TEXT with N threads (1 to 1024)'
complete -c quarrix-find -l exclude-dir -x -a '(__fish_complete_directories)' -d 'Never enter folders whose name matches GLOB'
