# bash completion for quarrix-find                            -*- shell-script -*-
# Options, their values, and file names for FILESPEC.

_quarrix_find() {
  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
  # bash splits --format=grep at the '=' into three words.
  local option=$prev
  if [[ $cur == = ]]; then
    cur=
  elif [[ $prev == = ]]; then
    option=${COMP_WORDS[COMP_CWORD-2]}
  fi

  case $option in
    --format) COMPREPLY=($(compgen -W 'window grep' -- "$cur")); return ;;
    --time-style) COMPREPLY=($(compgen -W 'locale iso' -- "$cur")); return ;;
    --color | --colour)
      # Its value only ever follows an '='.
      if [[ $prev == = || ${COMP_WORDS[COMP_CWORD]} == = ]]; then
        COMPREPLY=($(compgen -W 'auto always never' -- "$cur"))
        return
      fi
      ;;
    --from | --to) return ;;  # a date: YYYY-MM-DD [HH:MM[:SS]]
    --size) return ;;  # [+-]N[kMG]
    --exclude-dir) COMPREPLY=($(compgen -d -- "$cur")); return ;;
  esac

  if [[ $cur == -* ]]; then
    local options='-r --recursive -s --subdirs --subfolders -i --ignore-case
      -q --quiet --silent --no-progress --quiet-status --no-messages --format=
      -l --files-with-matches -0 --null --time-style= --color --colour --color=
      --colour= --from --to -h --help --version
      --case-sensitive -E --regexp -w --word-regexp --size= -H --hidden --exclude-dir='
    COMPREPLY=($(compgen -W "$options" -- "$cur"))
    [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    return
  fi

  # FILESPEC is a folder and a mask: complete the folder part.
  compopt -o filenames 2>/dev/null
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -F _quarrix_find quarrix-find
